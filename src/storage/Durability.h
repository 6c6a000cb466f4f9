// Whether the storage layer flushes its writes to the disk where their order
// matters after a power cut.  Always on in the programs; the benchmarks
// switch it off for one run to show what the flushes cost.
#pragma once

namespace lockwell {

bool DurableWritesEnabled();
void SetDurableWrites(bool enabled);

}  // namespace lockwell
