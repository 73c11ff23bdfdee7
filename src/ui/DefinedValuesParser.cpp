/*
 * Handles two kinds of substitution in SQL text. DEFINE lines give name=value pairs: Definitions
 * collects them, Substitute puts them in place of "&&name", and RemoveDefineLines cuts them from
 * the text. Macros and ReplaceMacros find and replace "&name" or "&&name" outside quotes and
 * comments, using the Hidden mask. Pairs are kept in order with duplicates, and in both
 * substitutions the last pair for a name wins.
 */
#include "ui/DefinedValuesParser.h"

#include <QRegularExpression>

namespace velmora {
namespace {

const QRegularExpression& DefineExpr() {
  // Matches case-sensitively from "DEFINE" to the end of the line, so each line yields at most one
  // match.
  static const QRegularExpression e(QStringLiteral("DEFINE.*"));
  return e;
}

const QRegularExpression& UseExpr() {
  static const QRegularExpression e(QStringLiteral("&&([\\d|\\w]+)"));
  return e;
}

// Words split at blanks; a part in double quotes is one word without them.
QStringList SplitWords(const QString& text) {
  QStringList words;
  QString word;
  bool quoted = false;
  bool any = false;
  for (QChar c : text) {
    // Quotes toggle quoting and are dropped. A pair of quotes alone still counts as a word, so an
    // empty quoted value is kept as "".
    if (c == u'"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == u' ' || c == u'\t')) {
      if (any) words << word;
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words << word;
  return words;
}

// Marks the characters of the text that are inside quotes or comments.
std::vector<bool> Hidden(const QString& text) {
  std::vector<bool> hidden(text.size(), false);
  for (qsizetype i = 0; i < text.size();) {
    const QChar c = text[i];
    qsizetype end = i;
    if (c == u'\'' || c == u'"') {
      // For example, in "a '&x' &y" the quoted &x is hidden, including both quotes, while &y is
      // not. An unclosed quote or comment hides everything to the end. The newline that ends a
      // "--" comment is not hidden.
      end = text.indexOf(c, i + 1);
      end = end < 0 ? text.size() : end + 1;
    } else if (text.mid(i, 2) == QStringLiteral("--")) {
      end = text.indexOf(u'\n', i);
      if (end < 0) end = text.size();
    } else if (text.mid(i, 2) == QStringLiteral("/*")) {
      end = text.indexOf(QStringLiteral("*/"), i + 2);
      end = end < 0 ? text.size() : end + 2;
    } else {
      ++i;
      continue;
    }
    for (qsizetype k = i; k < end; ++k) hidden[k] = true;
    i = end;
  }
  return hidden;
}

const QRegularExpression& MacroExpr() {
  static const QRegularExpression e(QStringLiteral("&{1,2}([A-Za-z_][\\w]*)"));
  return e;
}

}  // namespace

std::vector<std::pair<QString, QString>> TDefinedValuesParser::Definitions(const QString& text) {
  std::vector<std::pair<QString, QString>> defs;
  for (const QString& line : text.split(u'\n')) {
    auto it = DefineExpr().globalMatch(line);
    while (it.hasNext()) {
      QString found = it.next().captured(0);
      // Removes one space before and one after each "=", so DEFINE a = 1 b="x y" gives the words
      // DEFINE, a=1 and b=x y, and the pairs (a,1) and (b,x y).
      found.replace(QStringLiteral(" ="), QStringLiteral("="));
      found.replace(QStringLiteral("= "), QStringLiteral("="));
      const QStringList words = SplitWords(found.trimmed());
      for (int i = 1; i < words.size(); ++i) {
        const qsizetype eq = words[i].indexOf(u'=');
        // Word 0 is DEFINE itself. Words without '=', or starting with it, are skipped, and the
        // value is everything after the first '='.
        if (eq <= 0) continue;
        defs.emplace_back(words[i].left(eq), words[i].mid(eq + 1));
      }
    }
  }
  return defs;
}

QString TDefinedValuesParser::Substitute(const QString& text, const std::vector<std::pair<QString, QString>>& definitions) {
  if (definitions.empty()) return text;
  QString out;
  qsizetype last = 0;
  auto it = UseExpr().globalMatch(text);
  while (it.hasNext()) {
    auto m = it.next();
    const QString name = m.captured(1);
    const QString* value = nullptr;
    // The last definition of a name wins, as a later DEFINE line overrides.
    for (const auto& [n, v] : definitions)
      if (n == name) value = &v;
    // An undefined name keeps its "&&name" text unchanged.
    if (!value) continue;
    out += text.mid(last, m.capturedStart() - last) + *value;
    last = m.capturedEnd();
  }
  return out + text.mid(last);
}

QString TDefinedValuesParser::RemoveDefineLines(const QString& text) {
  QStringList lines = text.split(u'\n');
  QStringList kept;
  for (const QString& line : lines) {
    auto m = DefineExpr().match(line);
    if (!m.hasMatch()) {
      kept << line;
      continue;
    }
    const QString before = line.left(m.capturedStart());
    // A line that was nothing but the definition goes; text before the word
    // stays (the definition is cut from the word to the end of the line).
    if (!before.trimmed().isEmpty()) kept << before;
  }
  return kept.join(u'\n');
}

QStringList TDefinedValuesParser::Macros(const QString& text) {
  QStringList names;
  const std::vector<bool> hidden = Hidden(text);
  auto it = MacroExpr().globalMatch(text);
  while (it.hasNext()) {
    auto m = it.next();
    // capturedStart is the first ampersand, so a macro is skipped when that ampersand lies in a
    // quote or comment.
    if (hidden[m.capturedStart()]) continue;
    // Each name is listed once, in the order it first appears.
    if (!names.contains(m.captured(1))) names << m.captured(1);
  }
  return names;
}

QString TDefinedValuesParser::ReplaceMacros(const QString& text, const std::vector<std::pair<QString, QString>>& values) {
  QString out;
  qsizetype last = 0;
  const std::vector<bool> hidden = Hidden(text);
  auto it = MacroExpr().globalMatch(text);
  while (it.hasNext()) {
    auto m = it.next();
    if (hidden[m.capturedStart()]) continue;
    QString value;
    for (const auto& [n, v] : values)
      if (n == m.captured(1)) value = v;
    out += text.mid(last, m.capturedStart() - last) + value;
    last = m.capturedEnd();
  }
  return out + text.mid(last);
}

}  // namespace velmora
