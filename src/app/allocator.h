#pragma once
// Process-wide memory settings, made once at start-up.

namespace vantorel {

// Captures and recordings pass buffers of many megabytes (pixels, PNG, base64, JSON). By default
// the allocator maps each such buffer freshly and unmaps it on release, so every capture pays a
// page fault per 4 KiB page, which costs more than the encoding itself. This keeps released
// memory in the process for reuse instead. Idempotent.
void tune_allocator_for_large_buffers();

}  // namespace vantorel
