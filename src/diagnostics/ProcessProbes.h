#pragma once
// What the kernel says about this process: its CPU time, its physical memory footprint and when
// it started. Shared by the performance monitor and the system statistics. Failures give 0 (or
// absent), never an error.
//
// Footprint: RssAnon + RssShmem of /proc/self/status, the resident memory that belongs to the
// process alone (heap, stacks, private and shared-memory mappings), leaving out file-backed
// pages the kernel can drop and read again. It is cheap to read (no page-table walk as
// smaps_rollup's Pss needs), but it is resident memory, not a footprint that also counts
// swapped-out pages: a process pushed to swap shows less than it owns.
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmorant::ProcessProbes {

/// User plus system CPU seconds of the whole process, finished threads included (getrusage); 0
/// when the call fails.
double processCPUSeconds();
/// RssAnon + RssShmem in bytes; 0 when /proc/self/status cannot be read.
int64_t footprintBytes();
/// The footprint as /proc/<pid>/status text gives it: RssAnon + RssShmem in bytes, 0 when
/// neither line is there.
int64_t footprintBytesFromStatus(std::string_view statusText);
/// The process's start as seconds since 1970 on the wall clock: the start tick of
/// /proc/self/stat (field 22, on the boot clock) carried over to the wall clock through the
/// boot clock's current reading. Absent when the record cannot be read.
std::optional<double> processStartDate();
/// Field 22 (start time in clock ticks since boot) of a /proc/<pid>/stat line; absent when
/// the line is malformed. The command name (field 2) may hold spaces and parentheses.
std::optional<int64_t> startTicksFromStat(std::string_view statText);
/// Seconds since 1970 on the wall clock.
double wallClockSeconds();
/// Seconds on CLOCK_MONOTONIC (the uptime the monitor measures with).
double uptimeSeconds();

}  // namespace velmorant::ProcessProbes
