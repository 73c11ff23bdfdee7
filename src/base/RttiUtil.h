#pragma once
//! The class registry: classes chosen at run time by text are found by their
//! qualified name, "U" + Name + "." + "T" + Name (for example
//! "UMsSqlDBHelper.TMsSqlDBHelper"). The table is filled by explicit
//! registration calls at start-up (RegisterAllClasses in each layer), never by
//! self-registering statics, which the linker drops from static libraries.

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace velmora {

//! The root of every class that can be created by name.
class TObject {
 public:
  virtual ~TObject() = default;
  //! The class name without namespace, e.g. "TMsSqlDBHelper".
  virtual std::string ClassName() const;
};

//! The class name of a C++ type, without namespace.
std::string ClassNameOf(const std::type_info& type);

class TRttiUtil {
 public:
  using Factory = std::function<std::unique_ptr<TObject>()>;

  //! Makes a class findable under its qualified name; a second registration of
  //! the same name replaces the first.
  static void RegisterClassType(const std::string& qualifiedName, Factory factory);

  //! Registers T under "U<Name>.T<Name>" where T's class name is "T<Name>".
  template <class T>
  static void RegisterClass() {
    std::string cls = ClassNameOf(typeid(T));
    RegisterClassType(QualifiedClassName(cls), [] { return std::unique_ptr<TObject>(new T()); });
  }

  //! "TFoo" -> "UFoo.TFoo".
  static std::string QualifiedClassName(const std::string& className);
  static bool IsRegistered(const std::string& qualifiedName);

  //! Creates an object by qualified name. Throws Exception
  //! "Can not find class type: " + name (also logged at error level).
  static std::unique_ptr<TObject> CreateObjectByName(const std::string& qualifiedName);

  //! As above, then checks the class: throws Exception
  //! "Cast Error: TObject to " + expected + ", Real type: " + actual.
  template <class T>
  static std::unique_ptr<T> CreateObjectByName(const std::string& qualifiedName) {
    std::unique_ptr<TObject> obj = CreateObjectByName(qualifiedName);
    if (T* typed = dynamic_cast<T*>(obj.get())) {
      obj.release();
      return std::unique_ptr<T>(typed);
    }
    ThrowCastError(ClassNameOf(typeid(T)), obj->ClassName());
  }

 private:
  [[noreturn]] static void ThrowCastError(const std::string& expected, const std::string& actual);
};

}  // namespace velmora
