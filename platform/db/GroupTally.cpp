/*
 * Groups rows inside SQLite by two keys and hands the result back as one blob. For each row
 * TallyStep builds a byte key, finds or makes that group's cell in the Tally kept in the aggregate
 * context, and adds to its count and sums; TallyFinal writes the cells out and frees the Tally.
 * ReadTally walks the blob in the same field order, so writer and reader must change together.
 * Numbers go in as raw memory, in the machine's own byte order.
 */
#include "GroupTally.h"

#include <QByteArray>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <unordered_map>

namespace db {

namespace {

struct Cell {
    long long count = 0;
    std::vector<double> sums;
};

struct Tally {
    std::unordered_map<std::string, Cell> cells;
    int values = 0;
    std::string key; // reused for every row: no allocation unless a group is new
};

// A Null is one zero byte; another key is a 1, a four-byte length and the text. The length keeps
// apart pairs that would join alike, such as "ab","c" and "a","bc".
void PutKey(std::string& out, sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        out.push_back('\0');
        return;
    }
    // The text is fetched before the size because fetching may convert the value, and the size
    // must be that of the converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const auto size = std::uint32_t(sqlite3_value_bytes(v));
    out.push_back('\1');
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out.append(text ? text : "", size);
}

void TallyStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 2)
        return sqlite3_result_error(ctx, "orvane_tally() takes two keys and any number of values", -1);
    // SQLite zeroes this memory on the first call and returns the same block afterwards, so a null
    // pointer in it means no Tally exists yet.
    auto** slot = static_cast<Tally**>(sqlite3_aggregate_context(ctx, sizeof(Tally*)));
    if (!slot)
        return sqlite3_result_error_nomem(ctx);
    if (!*slot) {
        *slot = new Tally;
        (*slot)->values = argc - 2;
    }
    Tally& t = **slot;
    t.key.clear();
    PutKey(t.key, argv[0]);
    PutKey(t.key, argv[1]);
    auto it = t.cells.find(t.key);
    if (it == t.cells.end()) {
        it = t.cells.emplace(t.key, Cell{}).first;
        it->second.sums.assign(size_t(t.values), 0.0);
    }
    Cell& cell = it->second;
    ++cell.count;
    for (int i = 0; i < t.values; ++i)
        if (sqlite3_value_type(argv[i + 2]) != SQLITE_NULL)
            cell.sums[size_t(i)] += sqlite3_value_double(argv[i + 2]);
}

template <class T>
void Put(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void TallyFinal(sqlite3_context* ctx)
{
    // Size 0 asks for no allocation: if no row was stepped the slot is null, and the lone zero
    // written below reads back as no groups.
    auto** slot = static_cast<Tally**>(sqlite3_aggregate_context(ctx, 0));
    std::string out;
    if (slot && *slot) {
        const Tally& t = **slot;
        Put(out, std::uint32_t(t.values));
        for (const auto& [key, cell] : t.cells) {
            Put(out, std::uint32_t(key.size()));
            out += key;
            Put(out, cell.count);
            for (double s : cell.sums)
                Put(out, s);
        }
        delete *slot;
        *slot = nullptr;
    } else {
        Put(out, std::uint32_t(0));
    }
    // TRANSIENT makes SQLite copy the bytes, since the string dies on return.
    sqlite3_result_blob64(ctx, out.data(), sqlite3_uint64(out.size()), SQLITE_TRANSIENT);
}

// Reads one value of type T at pos; false when the blob is too short.
template <class T>
bool Get(const QByteArray& in, qsizetype& pos, T& value)
{
    if (pos + qsizetype(sizeof value) > in.size())
        return false;
    std::memcpy(&value, in.constData() + pos, sizeof value);
    pos += sizeof value;
    return true;
}

bool GetKey(const QByteArray& in, qsizetype& pos, qsizetype end, QVariant& key)
{
    if (pos >= end)
        return false;
    const char tag = in.at(pos++);
    if (tag == '\0') {
        key = QVariant();
        return true;
    }
    std::uint32_t size = 0;
    if (!Get(in, pos, size) || pos + qsizetype(size) > end)
        return false;
    key = QString::fromUtf8(in.constData() + pos, qsizetype(size));
    pos += size;
    return true;
}

} // namespace

std::vector<TallyGroup> ReadTally(const QVariant& aggregateResult)
{
    std::vector<TallyGroup> groups;
    const QByteArray in = aggregateResult.toByteArray();
    qsizetype pos = 0;
    std::uint32_t values = 0;
    if (!Get(in, pos, values))
        return groups;
    while (pos < in.size()) {
        std::uint32_t keySize = 0;
        if (!Get(in, pos, keySize))
            break;
        const qsizetype end = pos + qsizetype(keySize);
        TallyGroup g;
        // The two keys must fill keySize exactly: "AB" with Null takes 7 + 1 = 8 bytes. On a
        // mismatch or short read the groups read so far are returned.
        if (!GetKey(in, pos, end, g.key1) || !GetKey(in, pos, end, g.key2) || pos != end || !Get(in, pos, g.count))
            break;
        g.sums.resize(values);
        bool ok = true;
        for (double& s : g.sums)
            ok = ok && Get(in, pos, s);
        if (!ok)
            break;
        groups.push_back(std::move(g));
    }
    return groups;
}

void RegisterGroupTally(sqlite3* handle)
{
    sqlite3_create_function_v2(handle, "orvane_tally", -1, SQLITE_UTF8, nullptr, nullptr, TallyStep, TallyFinal,
                               nullptr);
}

} // namespace db
