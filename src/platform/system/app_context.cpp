/*
 * Asks the services anew at each call, so a replacement set there shows from the next call on.
 */
#include "platform/system/app_context.h"

#include "platform/system/app_services.h"

Clock& AppContext::clock() const { return services_->clock(); }
AudioService& AppContext::audio() const { return services_->audio(); }
ImageLoader& AppContext::images() const { return services_->imageLoader(); }
FileDialog* AppContext::fileDialog() const { return services_->fileDialog(); }
// The pool goes in as a bare pointer, so the services must outlive the result.
ExistenceTests AppContext::existence() const { return {services_->fileExistence(), &services_->existenceTests()}; }
QThreadPool& AppContext::serialPool(const void* tag) const { return services_->serialPool(tag); }
