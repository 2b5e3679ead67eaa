/*
 * Runs the orvane_tally aggregate against a real test database and checks its groups, counts and
 * sums. A query yields one packed value, which ReadTally decodes into TallyGroup entries; Groups
 * flattens these into a sorted map, so the order in which groups arrive does not matter to the
 * comparison.
 */
#include "DbCoreFixture.h"

#include "db/GroupTally.h"

#include <map>

namespace {

using dbtest::DbCoreTest;

// Each group as "key1|key2 count sum", Null keys as "~", in key order.
std::map<QString, QString> Groups(db::Database& d, const QString& sql)
{
    // An aggregate query without GROUP BY gives one row, so the first value holds the whole tally.
    auto rs = d.OpenRecordset(sql, db::RecordsetType::Snapshot);
    std::map<QString, QString> out;
    for (const db::TallyGroup& g : db::ReadTally(rs->Value(0))) {
        auto text = [](const QVariant& k) { return k.isNull() ? QStringLiteral("~") : k.toString(); };
        QString line = QString::number(g.count);
        for (double s : g.sums)
            line += u' ' + QString::number(s);
        out[text(g.key1) + u'|' + text(g.key2)] = line;
    }
    return out;
}

TEST_F(DbCoreTest, TallyGroupsByExactKeysInOnePass)
{
    MakeRequests();
    AddRequest(1, QStringLiteral("HW"), QStringLiteral("OPEN"));
    AddRequest(2, QStringLiteral("hw"), QStringLiteral("OPEN"));
    AddRequest(3, QStringLiteral("HW"), QStringLiteral("HELD"));
    AddRequest(4, QStringLiteral("HW"), QStringLiteral("OPEN"));
    // RequestType is left out, which makes the Null key shown as "~".
    m_db->Execute(QStringLiteral("INSERT INTO [Current_Requests] ([RequestNo], [Status]) VALUES (5, 'OPEN')"));

    // Letter case keeps groups apart; a Null key is a group; a Null value adds 0.
    const std::map<QString, QString> expected{
        {"HW|HELD", "1 3 1"}, {"HW|OPEN", "2 5 0"}, {"hw|OPEN", "1 2 0"}, {"~|OPEN", "1 5 0"}};
    // Requests 1 and 4 share HW|OPEN: count 2, first sum 1 + 4 = 5.
    EXPECT_EQ(Groups(*m_db, QStringLiteral("SELECT orvane_tally([RequestType], [Status], [RequestNo], "
                                           "IIf([Status] = 'HELD', 1, Null)) FROM [Current_Requests]")),
              expected);
    // No row matches, so the decoded tally has no groups.
    EXPECT_TRUE(Groups(*m_db, QStringLiteral("SELECT orvane_tally([RequestType], Null) FROM [Current_Requests] "
                                             "WHERE [RequestNo] > 99"))
                    .empty());
    EXPECT_NE(dbtest::ErrorOf([&] { Groups(*m_db, QStringLiteral("SELECT orvane_tally([RequestType]) FROM [Current_Requests]")); }), 0);
}

} // namespace
