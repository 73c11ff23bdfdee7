#pragma once
// Shared fixture of the session tests: the session classes registered, a
// scratch folder, and a private settings store for the recent-session lists.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "session/DBTransferSessionObjectFactory.h"
#include "session/SessionClassInit.h"
#include "support/TestEnv.h"

namespace velmora::test {

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSessionClasses();
    OldSettings_ = std::getenv("VELMORA_SETTINGS_FILE") ? std::getenv("VELMORA_SETTINGS_FILE") : "";
    ::setenv("VELMORA_SETTINGS_FILE", Dir.File("settings.ini").c_str(), 1);
  }
  void TearDown() override {
    if (OldSettings_.empty())
      ::unsetenv("VELMORA_SETTINGS_FILE");
    else
      ::setenv("VELMORA_SETTINGS_FILE", OldSettings_.c_str(), 1);
  }
  std::unique_ptr<TConvertSession> NewSession(const std::string& type) {
    return Factory.NewSession(TConvertTypeOptions::FromConvertType(type));
  }

  ScopedTempDir Dir;
  TDBTransferSessionObjectFactory Factory;

 private:
  std::string OldSettings_;
};

}  // namespace velmora::test
