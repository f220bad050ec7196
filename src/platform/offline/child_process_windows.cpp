// Child processes on Windows: CreateProcess with a pipe on the child's
// standard input, its standard output on NUL and its standard error in a
// temporary file that vanishes when closed. A child that ends early shows up
// as a failed write (the pipe is broken). pid_ holds the child's process handle.
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "platform/offline/child_process.h"
#include "platform/stop_signals.h"

namespace platform {

namespace {
constexpr DWORD pipeBytes = 1 << 20;  // what the child may fall behind before a write waits
constexpr DWORD stopCheckMs = 100;    // how soon a wait for the child sees a stop

HANDLE processOf(pid_t pid) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(pid));
}

std::wstring widen(const std::string& s) {
    if (s.empty()) return L"";
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// One argument as the child's C runtime will split it again: quoted when it
// holds a space, a tab or a quote, with backslashes doubled before a quote.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

std::string lastError() {
    char* text = nullptr;
    const DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, GetLastError(), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n > 0 ? std::string(text, n) : "unknown error";
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' '))
        message.pop_back();
    return message;
}

bool isFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// NUL or a fresh temporary file, as a handle the child inherits.
HANDLE inheritable(const wchar_t* path, DWORD access, DWORD flags) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, flags == 0 ? OPEN_EXISTING : CREATE_ALWAYS,
                       flags == 0 ? FILE_ATTRIBUTE_NORMAL : flags, nullptr);
}
}  // namespace

std::string findProgram(const std::string& name) {
    // A name without an extension is a program.exe, as the command prompt finds it.
    const bool hasExtension = name.find('.', name.find_last_of("/\\") + 1) != std::string::npos;
    const std::string file = hasExtension ? name : name + ".exe";
    if (name.find_first_of("/\\") != std::string::npos) return isFile(file) ? file : "";
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "";
    std::size_t at = 0;
    while (at <= dirs.size()) {
        std::size_t end = dirs.find(';', at);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > at ? dirs.substr(at, end - at) : ".";
        const std::string candidate = dir + "\\" + file;
        if (isFile(candidate)) return candidate;
        at = end + 1;
    }
    return "";
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) terminate();
    if (errors_ != nullptr) (void)std::fclose(errors_);  // deletes the temporary file
}

std::string ChildProcess::start(const std::string& program, const std::vector<std::string>& argv,
                                bool pipeInput) {
    const std::string cannotStart = "cannot start " + program + ": ";
    if (errors_ != nullptr) (void)std::fclose(errors_);  // the last child's messages
    errors_ = nullptr;
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t temporary[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 ||
        GetTempFileNameW(folder, L"vrl", 0, temporary) == 0)
        return cannotStart + lastError();
    const HANDLE errorFile = inheritable(temporary, GENERIC_READ | GENERIC_WRITE,
                                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
    if (errorFile == INVALID_HANDLE_VALUE) return cannotStart + lastError();
    const int errorFd = _open_osfhandle(reinterpret_cast<std::intptr_t>(errorFile), 0);
    errors_ = errorFd >= 0 ? _fdopen(errorFd, "w+b") : nullptr;
    if (errors_ == nullptr) {
        if (errorFd >= 0) {
            _close(errorFd);
        } else {
            CloseHandle(errorFile);
        }
        return cannotStart + "no temporary file for its messages";
    }

    HANDLE input = INVALID_HANDLE_VALUE, feed = INVALID_HANDLE_VALUE;
    if (pipeInput) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (CreatePipe(&input, &feed, &inherit, pipeBytes) == 0) return cannotStart + lastError();
        SetHandleInformation(feed, HANDLE_FLAG_INHERIT, 0);  // our end stays ours
    } else {
        input = inheritable(L"NUL", GENERIC_READ, 0);
    }
    const HANDLE output = inheritable(L"NUL", GENERIC_WRITE, 0);

    std::wstring commandLine;
    for (const std::string& a : argv)
        commandLine += (commandLine.empty() ? L"" : L" ") + quoted(widen(a));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = errorFile;
    PROCESS_INFORMATION process{};
    // Its own process group, so a Ctrl+C in the console reaches only us.
    const bool started = input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE &&
                         CreateProcessW(widen(program).c_str(), commandLine.data(), nullptr,
                                        nullptr, TRUE, CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW,
                                        nullptr, nullptr, &startup, &process) != 0;
    const std::string why = started ? "" : lastError();
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    if (!started) {
        if (feed != INVALID_HANDLE_VALUE) CloseHandle(feed);
        return cannotStart + why;
    }
    CloseHandle(process.hThread);
    pid_ = static_cast<pid_t>(reinterpret_cast<std::intptr_t>(process.hProcess));
    if (pipeInput) input_ = _open_osfhandle(reinterpret_cast<std::intptr_t>(feed), 0);
    return "";
}

bool ChildProcess::write(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const char*>(data);
    while (bytes > 0) {
        if (input_ < 0 || stopSignalled()) return false;
        // Pieces of the pipe's size: a stop is seen between them.
        const DWORD piece = bytes < pipeBytes ? static_cast<DWORD>(bytes) : pipeBytes;
        DWORD written = 0;
        const auto pipe = reinterpret_cast<HANDLE>(_get_osfhandle(input_));
        if (WriteFile(pipe, p, piece, &written, nullptr) == 0) return false;  // it stopped reading
        p += written;
        bytes -= written;
    }
    return true;
}

int ChildProcess::wait() {
    if (input_ >= 0) _close(input_);
    input_ = -1;
    if (pid_ <= 0) return -1;
    const HANDLE process = processOf(pid_);
    for (;;) {
        const DWORD result = WaitForSingleObject(process, stopCheckMs);
        if (result == WAIT_OBJECT_0) break;
        if (result != WAIT_TIMEOUT) {
            CloseHandle(process);
            pid_ = -1;
            return -1;
        }
        if (stopSignalled()) {
            terminate();
            return stoppedExit;
        }
    }
    DWORD code = 0;
    const bool known = GetExitCodeProcess(process, &code) != 0;
    CloseHandle(process);
    pid_ = -1;
    return known ? static_cast<int>(code) : -1;
}

void ChildProcess::terminate() {
    if (input_ >= 0) _close(input_);
    input_ = -1;
    if (pid_ <= 0) return;
    const HANDLE process = processOf(pid_);
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    pid_ = -1;
}

}  // namespace platform
