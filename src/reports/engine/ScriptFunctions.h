#pragma once

#include <QString>
#include <functional>

namespace qv::report {

class FunctionRegistry;

// The suite's four script functions, category "ZVK - Funções", with the
// declarations and descriptions the designer showed. The number-to-words service belongs to
// the system context (a layer above the engine), so the caller hands it in:
//
//   RegisterSuiteScriptFunctions(engine.functions(),
//       [](double v, const QString& mode) { return Sistema().NumberToWords(v, mode); });
//
// ExtensoMoeda(x) = numberToWords(x, "M"); Extenso(x) = numberToWords(x, "");
// RemoveCaracterString(s, c) removes every c (case-sensitive);
// SubstituiCaracterString(s, c, r) replaces every c by r (case-sensitive).
using NumberToWordsFunction = std::function<QString(double value, const QString& mode)>;
void RegisterSuiteScriptFunctions(FunctionRegistry& registry, NumberToWordsFunction numberToWords);

} // namespace qv::report
