#pragma once

#include <QString>

class ClientDataSet;

namespace qv::report {

// Fixture data for the render tool, the tests and the benchmarks: a UTF-8 text file with ";"
// between values and "..." around a value that holds ";", quotes or line breaks ("" is a quote).
// The first line names the fields as NAME:TYPE[:DISPLAYFORMAT], TYPE one of integer, largeint,
// float, numericN (N decimals), string, memo, date (yyyy-mm-dd), time (hh:mm:ss), datetime
// (yyyy-mm-ddThh:mm:ss), boolean (S/N, true/false, 1/0), blob (base64). An empty value is NULL.
class CsvDataSetLoader {
public:
    // Declares the fields, creates the dataset and appends the rows; throws QvError naming
    // the line.
    static void load(const QString& fileName, ClientDataSet& dataSet);
    static void loadText(const QString& text, ClientDataSet& dataSet);
};

} // namespace qv::report
