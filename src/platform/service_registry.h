#pragma once

#include <QString>

#include <functional>
#include <vector>

// Start-up registration of the platform services. Each registration runs by itself; one that
// throws writes one console line naming the service and the error, and the next one still runs.
struct ServiceRegistration {
  QString name;
  std::function<void()> doRegister;
};

void registerServices(const std::vector<ServiceRegistration>& registrations);
