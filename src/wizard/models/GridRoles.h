#pragma once
//! Roles shared by the wizard's grid models and their delegates.

#include <Qt>

namespace velmora {

//! A cell's list of choices (QStringList); the combo delegate offers them.
inline constexpr int kChoicesRole = Qt::UserRole + 1;

}  // namespace velmora
