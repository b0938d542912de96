#pragma once

// Every export format (one class each) behind the ReportExporter interface.
#include "reports/engine/CsvExporter.h"
#include "reports/engine/HtmlExporter.h"
#include "reports/engine/OdsExporter.h"
#include "reports/engine/PdfExporter.h"
#include "reports/engine/ReportExporter.h"
#include "reports/engine/RtfExporter.h"
#include "reports/engine/SpreadsheetMlExporter.h"
#include "reports/engine/TextExporter.h"
#include "reports/engine/XlsxExporter.h"
