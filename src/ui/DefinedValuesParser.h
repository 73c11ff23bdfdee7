#pragma once
//! DEFINE lines and macros of the SQL window's text. Pure; any thread.
//!
//! A definition is found from the word "DEFINE" (matched with case) to the
//! end of its line: " =" and "= " become "=", the text is split into words
//! at blanks (a part in double quotes is one word, without its quotes), and
//! each word after "DEFINE" is a name=value definition. A use is "&&" +
//! name (letters, digits, "_"); uses of defined names are replaced by the
//! value. The DEFINE lines themselves are taken out of the text before it
//! goes to the database (a server would reject them as statements).
//!
//! Macros are what the user is asked for: "&name" (and "&&name" of a name
//! that no DEFINE line defines), outside quotes and comments.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace velmora {

class TDefinedValuesParser {
 public:
  //! The name=value definitions of the text's DEFINE lines, in order.
  static std::vector<std::pair<QString, QString>> Definitions(const QString& text);
  //! The text with every "&&" + defined name replaced by its value.
  static QString Substitute(const QString& text, const std::vector<std::pair<QString, QString>>& definitions);
  //! The text without its DEFINE lines (from "DEFINE" to the end of the line).
  static QString RemoveDefineLines(const QString& text);
  //! The macro names of the text, each once, in order of appearance.
  static QStringList Macros(const QString& text);
  //! The text with each macro replaced by its value (empty when missing).
  static QString ReplaceMacros(const QString& text, const std::vector<std::pair<QString, QString>>& values);
};

}  // namespace velmora
