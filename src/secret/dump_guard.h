#pragma once

namespace velatrix::secret {

// Makes the process non-dumpable: no core file and no same-user ptrace or
// /proc/<pid>/mem read can take the signing key out of its memory. Called once
// by the composition root before any secret is loaded. Returns false when the
// platform refused.
bool forbid_memory_dumps();

}  // namespace velatrix::secret
