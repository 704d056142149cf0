// Windows: the path goes to the system as it was typed.
#include "host/output_file.h"

#include <climits>
#include <fcntl.h>
#include <io.h>
#include <string_view>

#include "host/faults.h"
#include "host/wide_path.h"

namespace marvolen::host {
namespace {

// Whether the name stands for something other than a file on disk: a directory, a device
// (NUL, CON, COM1) or a pipe.
bool holds_other_than_a_file(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return true;
    HANDLE file = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool other = ::GetFileType(file) != FILE_TYPE_DISK;
    ::CloseHandle(file);
    return other;
}

HANDLE create_exclusively(const std::wstring& path) {
    auto create = [&] {
        return ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE file = create();
    // A copy of this name can only be left by an earlier run that was killed.
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS &&
        ::DeleteFileW(path.c_str()))
        file = create();
    return file;
}

}  // namespace

OutputOpen create_output_copy(const std::string& path, OutputCopy& copy) {
    if (fault_hits(FaultKind::open)) return OutputOpen::failed;
    if (holds_other_than_a_file(wide(path))) return OutputOpen::not_a_file;
    copy.target_path = path;
    copy.copy_path = path + "." + std::to_string(::GetCurrentProcessId()) + ".tmp";
    HANDLE file = create_exclusively(wide(copy.copy_path));
    if (file == INVALID_HANDLE_VALUE) return OutputOpen::failed;
    copy.fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (copy.fd < 0) {
        ::CloseHandle(file);
        ::DeleteFileW(wide(copy.copy_path).c_str());
        return OutputOpen::failed;
    }
    return OutputOpen::ready;
}

}  // namespace marvolen::host
