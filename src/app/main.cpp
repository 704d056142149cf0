// marvolen: keeps a download counter in every entry of a board's FILES.BBS lists.
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "app/log_mode.h"
#include "app/settings.h"
#include "app/version.h"
#include "bulk/area_walk.h"
#include "filelist/list_lookup.h"
#include "text/console.h"
#include "text/faults.h"
#include "text/string_ops.h"

using namespace marvolen;

namespace {

constexpr std::string_view kOutOfMemory = "Fout bij geheugentoewijzing!.\n";

// Every text the program reads has a fixed capacity; its storage is had once, here, so that a
// machine short of memory is told so before anything is read or written.
bool obtain_working_storage(ListLookup& lookup) {
    if (fault_hits(FaultKind::alloc)) return false;
    try {
        lookup.current_line.reserve(kListCapacity);
        lookup.list_path.reserve(144);
        lookup.backup_path.reserve(144);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool report_settings_failure(const SettingsResult& result) {
    switch (result.status) {
    case SettingsStatus::ok:
        return false;
    case SettingsStatus::not_found:
        say("Configuratiefile niet gevonden");
        return true;
    case SettingsStatus::unreadable:
        say("Kan configuratiefile niet lezen");
        return true;
    case SettingsStatus::invalid:
        say("Ongeldige waarde in configuratiefile op regel " + std::to_string(result.bad_line));
        return true;
    }
    return true;
}

void print_banner() {
    say("\nMarvolen: Universele Download Counter van VORN Software \n");
    char version[64];
    std::snprintf(version, sizeof version, "Versienummer V%u.%02u\n\n", kVersion / 100,
                  kVersion % 100);
    say(version);
}

ExitCode run_bulk_mode(WalkStatus (*mode)(const Settings&), const Settings& settings) {
    if (mode(settings) == WalkStatus::area_list_missing) return ExitCode::failure;
    flush_output();
    say("\n");
    return ExitCode::ok;
}

int run(int argc, char** argv) {
    ListLookup lookup;
    if (!obtain_working_storage(lookup)) {
        say(kOutOfMemory);
        return static_cast<int>(ExitCode::failure);
    }

    Settings settings;
    if (report_settings_failure(read_settings(settings))) return static_cast<int>(ExitCode::failure);
    print_banner();

    std::string_view mode = argc > 1 ? argv[1] : "";
    ExitCode code;
    if (equals_ignoring_case(mode, "all"))
        code = run_bulk_mode(add_all_counters, settings);
    else if (equals_ignoring_case(mode, "strip"))
        code = run_bulk_mode(strip_counters, settings);
    else
        code = run_log_mode(settings, lookup);
    return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv) {
    int code;
    try {
        code = run(argc, argv);
    } catch (const std::bad_alloc&) {
        say(kOutOfMemory);
        code = static_cast<int>(ExitCode::failure);
    }
    flush_output();
    return code;
}
