#pragma once
//! Process-wide references set once by the application object while it is
//! built: the session object factory (not owned here) and whether database
//! readers read date and time columns as fixed-format text. Main thread.

namespace velmora {

class TSessionObjectFactory;

extern TSessionObjectFactory* CurrentSessionObjectFactory;
//! True: date, time, date-time and time-stamp columns are read as
//! fixed-format text instead of the locale's text.
extern bool StandardDateTimeText;

}  // namespace velmora
