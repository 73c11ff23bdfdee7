#pragma once
//! The session object factory as the command line and the main window see
//! it: recognising and loading session files.

#include <memory>
#include <string>

#include "base/RttiUtil.h"

namespace velmora {

class TConvertSession;

class TSessionObjectFactory : public TObject {
 public:
  //! True when the file's extension, with its point, is a registered session
  //! extension (exact case).
  virtual bool IsSessionFile(const std::string& path) const = 0;
  //! Builds the session of the file's conversion type and loads the file.
  //! Throws Exception / EInputError (no session is left behind).
  virtual std::unique_ptr<TConvertSession> LoadSession(const std::string& path) const = 0;
};

}  // namespace velmora
