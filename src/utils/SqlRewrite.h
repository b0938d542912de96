#pragma once

#include <QString>

// Text-level rewriting of the search screens' SELECT statements. Positions are 0-based.

// The text with parenthesised groups removed, pos being the index of a "(": every "(" from pos
// on, the rightmost first, is deleted together with the text up to the first ")" after it. On a
// balanced text every group at or after pos disappears, nested or not. An unmatched "(" stays.
QString RemoveParenthesisGroups(const QString& text, qsizetype pos);

// The statement without the INNER/LEFT/RIGHT JOIN lines whose alias the rest of the statement
// never references as "ALIAS.". Each join and WHERE is first put on a line of its own (CR LF in
// front); passes repeat until nothing more goes, so a join referenced only by an unreferenced
// join goes too. The test is textual, as the search screens write each join with its table,
// alias and condition on one line. A join stays whenever its line does not hold the whole
// join: no "ON" where the alias rules expect it (alias and condition on the next line,
// "USING", a derived table), unbalanced parentheses, a next line that is not the start of
// another clause, or a comment or literal that goes on past the line's end. Text inside
// literals, quoted names and comments (SqlLexer's reading) is never touched.
QString RemoveUnusedJoins(const QString& statement);

// True for a name that may stand unquoted in SQL text built by the program (tables, columns,
// generators taken from configuration): ASCII letters, digits, "_" and "$" only.
bool IsSqlIdentifier(const QString& name);
