#pragma once

// The process information calls that the macOS sources make; see README.md.
// On a Mac the usage record comes from <sys/resource.h>.

#include <cstdint>
#include <sys/types.h>

extern "C"
{
#define PROC_UID_ONLY 4
#define PROC_PIDPATHINFO_MAXSIZE (4 * 1024)
#define RUSAGE_INFO_V4 4
#define PROC_PIDTHREADINFO 5
#define PROC_PIDLISTTHREADS 6

typedef void* rusage_info_t;

struct rusage_info_v4
{
    uint8_t ri_uuid[16];
    uint64_t ri_user_time, ri_system_time, ri_pkg_idle_wkups, ri_interrupt_wkups, ri_pageins, ri_wired_size,
             ri_resident_size, ri_phys_footprint, ri_proc_start_abstime, ri_proc_exit_abstime,
             ri_child_user_time, ri_child_system_time, ri_child_pkg_idle_wkups, ri_child_interrupt_wkups,
             ri_child_pageins, ri_child_elapsed_abstime, ri_diskio_bytesread, ri_diskio_byteswritten,
             ri_cpu_time_qos_default, ri_cpu_time_qos_maintenance, ri_cpu_time_qos_background,
             ri_cpu_time_qos_utility, ri_cpu_time_qos_legacy, ri_cpu_time_qos_user_initiated,
             ri_cpu_time_qos_user_interactive, ri_billed_system_time, ri_serviced_system_time,
             ri_logical_writes, ri_lifetime_max_phys_footprint, ri_instructions, ri_cycles,
             ri_billed_energy, ri_serviced_energy, ri_interval_max_phys_footprint, ri_runnable_time;
};

struct proc_threadinfo
{
    uint64_t pth_user_time, pth_system_time;
    int32_t pth_cpu_usage, pth_policy, pth_run_state, pth_flags, pth_sleep_time, pth_curpri, pth_priority, pth_maxpriority;
    char pth_name[64];
};

int proc_listpids (uint32_t type, uint32_t typeinfo, void* buffer, int buffersize);
int proc_pidpath (int pid, void* buffer, uint32_t buffersize);
int proc_pid_rusage (int pid, int flavor, rusage_info_t* buffer);
int proc_pidinfo (int pid, int flavor, uint64_t arg, void* buffer, int buffersize);
}
