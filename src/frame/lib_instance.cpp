// The exported entry and slot 0: creating and destroying an instance.
#include "frame/float_semantics.h"

#include "frame/lib_instance.h"

#include "frame/host_interface.h"
#include "frame/processor_features.h"

namespace numrt {

const int32_t* FunctionTable();

namespace {

// Fills a freshly allocated record with its creation values.  randomSeed is
// left as allocated: it is written before it is first read, because
// randomSeeded starts at 0.
void InitializeInstance(LibInstance* self, HostContext* context) {
  self->table = FunctionTable();
  self->host = context;
  self->randomSeeded = 0;
  self->localeService = nullptr;
  self->localeInfo = nullptr;
  self->thousandsSeparator = 0;
  self->decimalSeparator = 0;
  self->currencySymbol = 0;
  self->currencyDigits = -1;
  self->digitRounding = ProcessorHasDigitRounding() ? 1 : 0;
}

}  // namespace

// Slot 0
int32_t Destroy(LibInstance* self) {
  // The info object was obtained from the service, so it goes first.
  if (self->localeInfo != nullptr) {
    host::Release(self->localeInfo);
    self->localeInfo = nullptr;
  }
  if (self->localeService != nullptr) {
    host::Release(self->localeService);
    self->localeService = nullptr;
  }
  HostServices* services = Services(self);
  void* block = self;
  return host::Free(services, &block);
}

}  // namespace numrt

extern "C" [[gnu::visibility("default")]] NumrtLibInstance* _libConstructor(
    NumrtHostContext* context, NumrtLibInstance** out) {
  using namespace numrt;
  // A host without the four things every instance needs (its services,
  // Allocate and Free for the instance's block, RaiseError for the errors)
  // gets no instance, as when Allocate fails; nothing is called.
  if (context == nullptr || context->raiseError == nullptr || context->services == nullptr ||
      context->services->methods == nullptr || context->services->methods->Allocate == nullptr ||
      context->services->methods->Free == nullptr) {
    *out = nullptr;
    return nullptr;
  }
  void* block = nullptr;
  const int32_t status =
      host::Allocate(context->services, &block, static_cast<uint32_t>(sizeof(LibInstance)));
  // A negative status is failure whatever the host wrote: a block that came
  // with it stays the host's, neither used nor freed here.
  LibInstance* self = nullptr;
  if (status >= 0 && block != nullptr) {
    self = static_cast<LibInstance*>(block);
    InitializeInstance(self, context);
  }
  *out = self;
  return self;
}
