/*
 * Works through the list in order and returns nothing, so a caller learns of a failure only from
 * the console.
 */
#include "platform/service_registry.h"

#include <exception>

#include "platform/debug_console.h"

void registerServices(const std::vector<ServiceRegistration>& registrations) {
  for (const ServiceRegistration& r : registrations) {
    try {
      // An empty function ends up in the first handler: calling it throws std::bad_function_call.
      r.doRegister();
    } catch (const std::exception& e) {
      debug_console::print(QStringLiteral("Failed to register %1: %2").arg(r.name, QString::fromUtf8(e.what())));
    } catch (...) {
      debug_console::print(QStringLiteral("Failed to register %1: unknown error").arg(r.name));
    }
  }
}
