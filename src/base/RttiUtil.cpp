/*
 * Keeps a process-wide, mutex-guarded table from qualified class names to factories, and derives
 * class names from C++ type information. RegisterClassType fills the table, IsRegistered and
 * CreateObjectByName look names up in it, and QualifiedClassName builds the keys from bare names.
 * ClassName and ClassNameOf turn a type into its unqualified name, and ThrowCastError reports a
 * failed cast after creation by name.
 */
#include "base/RttiUtil.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "base/Exception.h"
#include "base/Log.h"

namespace velmora {

namespace {
// A later registration under the same key overwrites the factory, because the map is keyed by the
// exact qualified name.
struct Registry {
  std::mutex lock;
  std::map<std::string, TRttiUtil::Factory> classes;
};
// A function-local static is built on first use, so registration calls made during start-up find
// the table ready.
Registry& TheRegistry() {
  static Registry r;
  return r;
}
}  // namespace

std::string ClassNameOf(const std::type_info& type) {
  int status = 0;
  // On failure, status is non-zero and the mangled name is used instead. std::free accepts the
  // null that failure returns.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : type.name();
  std::free(demangled);
  // Drop namespaces (and template arguments are not expected here).
  auto colon = name.rfind("::");
  // Keeps only the text after the last "::", e.g. "velmora::TFoo" becomes "TFoo".
  if (colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

// typeid of the dereferenced object yields its dynamic type, so a derived object reports its own
// name.
std::string TObject::ClassName() const { return ClassNameOf(typeid(*this)); }

std::string TRttiUtil::QualifiedClassName(const std::string& className) {
  // Only a leading 'T' is dropped from the bare part: "TFoo" gives "UFoo.TFoo", while "Bar" gives
  // "UBar.Bar".
  std::string bare = (!className.empty() && className[0] == 'T') ? className.substr(1) : className;
  return "U" + bare + "." + className;
}

void TRttiUtil::RegisterClassType(const std::string& qualifiedName, Factory factory) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  r.classes[qualifiedName] = std::move(factory);
}

bool TRttiUtil::IsRegistered(const std::string& qualifiedName) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  return r.classes.count(qualifiedName) != 0;
}

// The factory is copied under the lock and called after releasing it, so a factory that itself
// registers or creates classes does not block on the mutex.
std::unique_ptr<TObject> TRttiUtil::CreateObjectByName(const std::string& qualifiedName) {
  Factory factory;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.classes.find(qualifiedName);
    if (it != r.classes.end()) factory = it->second;
  }
  if (!factory) {
    std::string message = "Can not find class type: " + qualifiedName;
    TLog::Logger().Error(message);
    throw Exception(message);
  }
  return factory();
}

void TRttiUtil::ThrowCastError(const std::string& expected, const std::string& actual) {
  throw Exception("Cast Error: TObject to " + expected + ", Real type: " + actual);
}

}  // namespace velmora
