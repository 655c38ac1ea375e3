// Running out of memory on purpose: while a FailingAllocations is in scope,
// every heap growth of the period-close series fails. Needs a build with
// VELMORANT_FAULT_INJECTION (the check and scalar variants).
#pragma once

#ifdef VELMORANT_FAULT_INJECTION

#include "calendar/period_closes.h"

namespace velmorant_test {

class FailingAllocations {
 public:
  FailingAllocations() { velmorant::setFailPeriodAllocations(true); }
  ~FailingAllocations() { velmorant::setFailPeriodAllocations(false); }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace velmorant_test

#endif  // VELMORANT_FAULT_INJECTION
