#pragma once

#include <QString>

namespace stats {

struct CrossReferenceResult;

// The statistics export: comma-separated text, one line per Y value with the
// TOTAL line last, every line ended by CR LF. Labels are always quoted, a
// quote inside one doubled (RFC 4180); values are written with a dot as the
// decimal separator whatever the workstation's language. UTF-8.
QString StatisticsFileText(const CrossReferenceResult& result);

// Writes the export to file (created or replaced). False and the reason in
// error when it cannot be written.
bool WriteStatisticsFile(const QString& file, const CrossReferenceResult& result, QString* error);

} // namespace stats
