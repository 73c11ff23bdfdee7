#pragma once
//! File-dialog filters as the core writes them ("Import From Query
//! Session(*.ulq)|*.ulq", pairs of description and pattern separated by "|")
//! in Qt's form ("Import From Query Session(*.ulq);;All files (*)").

#include <QString>
#include <QStringList>
#include <string>

namespace velmora {

//! Each description of the core's filter, then "All files (*)". Qt reads the
//! patterns from the parentheses of each description; a description without
//! them gets the pattern appended.
inline QString QtFileFilter(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    QString pattern = parts[i + 1].trimmed();
    if (!description.contains(QLatin1Char('('))) description += QStringLiteral(" (") + pattern + QLatin1Char(')');
    out << description;
  }
  out << QStringLiteral("All files (*)");
  return out.join(QStringLiteral(";;"));
}

}  // namespace velmora
