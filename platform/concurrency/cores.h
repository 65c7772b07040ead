// SPDX-License-Identifier: GPL-3.0-or-later
// What the system gives the engine's threads: the cores they may run on,
// and a table of descriptors of their own.
#pragma once

namespace ordnerpack {

// The cores this process may run on (its affinity mask, which taskset and
// cgroups' cpusets narrow), not those of the machine; at least 1.
unsigned UsableCores();

// Gives the calling thread a descriptor table of its own, a copy of the
// process's, where the system has such a thing (Linux); elsewhere nothing
// changes. A thread that opens and closes a descriptor per file then no
// longer contends for the lock of the table the other threads share. The
// thread holds the copies of the descriptors open at the call until it ends,
// so only a thread that ends before their owners close them for the last
// time may call it (a pool's reader, joined in the pool's destructor), and
// what it opens afterwards no other thread sees.
void KeepOwnDescriptorTable();

}  // namespace ordnerpack
