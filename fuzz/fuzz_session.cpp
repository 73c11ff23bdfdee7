// Session files: any file content either loads or is refused with a
// velmora::Exception naming what is wrong. A session that loads is written
// out and must load again, equal to itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "session/ConvertSession.h"
#include "session/DBTransferSessionObjectFactory.h"
#include "session/SessionClassInit.h"

using namespace velmora;

namespace {

const char* const kExtensions[] = {".uld", ".ulq", ".uls", ".ula", ".ini"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The recent-files list goes to a scratch settings file, not the user's.
  ::setenv("VELMORA_SETTINGS_FILE", fuzz::ScratchFile("settings.ini").c_str(), 1);
  ::setenv("HOME", fuzz::ScratchDir().c_str(), 1);
  RegisterSessionClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 32 * 1024) return -1;
  // The first byte picks the extension: a file without a conversion type
  // takes its type from it.
  const std::string ext = kExtensions[data[0] % (sizeof kExtensions / sizeof *kExtensions)];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string path = fuzz::ScratchFile("session" + ext);
  const std::string copy = fuzz::ScratchFile("copy" + ext);
  fuzz::WriteBytes(path, text);
  std::filesystem::remove(copy);

  static TDBTransferSessionObjectFactory factory;
  std::unique_ptr<TConvertSession> session;
  try {
    session = factory.LoadSession(path);
  } catch (const Exception&) {
    return 0;  // refused with a message: the expected answer to a bad file
  }
  (void)session->GetDescription();
  (void)session->IsEmpty();
  (void)session->ItemCount();

  try {
    session->WriteModels(copy);
  } catch (const EInputError&) {
    return 0;  // a value that cannot be stored is refused by name
  }
  std::unique_ptr<TConvertSession> back;
  try {
    back = factory.LoadSession(copy);
  } catch (const Exception& e) {
    fuzz::Fail("a saved session loads again", std::string(e.what()) + "\n--- input:\n" + fuzz::Show(text) +
                                                  "\n--- saved:\n" + fuzz::Show(ReadFileBytes(copy).value_or("")));
  }
  if (!back->Equals(*session)) {
    // Both sides as files, to show where they differ.
    const std::string again = fuzz::ScratchFile("again" + ext);
    back->WriteModels(again);
    std::string which = back->ConvertTypeOptions().Equals(session->ConvertTypeOptions()) ? "" : " type";
    for (std::size_t i = 1; which.empty() && i < session->Models().size() && i < back->Models().size(); ++i)
      if (!back->Models()[i]->Equals(*session->Models()[i])) which += " model " + std::to_string(i);
    fuzz::Fail("the reloaded session equals the one saved",
               "differs in:" + which + "\n--- input:\n" + fuzz::Show(text) + "\n--- saved:\n" +
                   fuzz::Show(ReadFileBytes(copy).value_or("")) + "\n--- saved again:\n" +
                   fuzz::Show(ReadFileBytes(again).value_or("")));
  }
  return 0;
}
