#pragma once
//! Registration of the session layer's classes in the class registry.

namespace velmora {

//! Registers the option models that the session object factory creates by
//! name (TTableSourceOptions, TQuerySourceOptions, TSchemaChoiceOptions,
//! TTableDestOptions, TSchemaContainOptions). Call once at start-up, before
//! any session is made; calling it again is harmless.
void RegisterSessionClasses();

}  // namespace velmora
