/*
 * Captures the calling thread's return addresses and turns addresses into readable function names.
 * A name request goes to the installed hook if there is one, and otherwise to a dynamic symbol
 * lookup whose result is demangled and cut before its parameter list. The hook pointer is the only
 * shared state; it is atomic, so it can be swapped while other threads ask for names.
 */
#include "platform/posix/stack.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <ucontext.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace platform {
namespace {

std::atomic<symbol_name_hook> name_hook{nullptr};

// Whether what follows a function's parameter list is only qualifiers.
bool only_qualifiers(std::string_view rest)
{
    while (!rest.empty()) {
        if (rest.substr(0, 7) == " [clone")
            return true;
        bool matched = false;
        for (std::string_view q : {" const", " volatile", " &&", " &", " noexcept"}) {
            if (rest.substr(0, q.size()) == q) {
                rest.remove_prefix(q.size());
                matched = true;
                break;
            }
        }
        if (!matched)
            return false;
    }
    return true;
}

std::string without_parameters(std::string name)
{
    // In "ns::f(void (*)(int)) const" the last ')' closes the parameter list. Walking back from
    // it, the depth returns to 0 only at the '(' after f, which leaves "ns::f".
    const std::size_t close = name.rfind(')');
    // A name whose last ')' is followed by other text, such as "#1}" of a lambda, does not end in
    // a parameter list and stays whole.
    if (close == std::string::npos || !only_qualifiers(std::string_view(name).substr(close + 1)))
        return name;
    int depth = 0;
    for (std::size_t i = close + 1; i-- > 0;) {
        if (name[i] == ')') {
            ++depth;
        } else if (name[i] == '(' && --depth == 0) {
            // A name that is one parenthesised group would otherwise become empty.
            if (i > 0)
                name.resize(i);
            return name;
        }
    }
    return name;
}

std::string lookup(const void* address, bool return_address)
{
    auto target = reinterpret_cast<std::uintptr_t>(address);
    // When a call is the last instruction of a function, its return address is already the start
    // of whatever follows.
    if (return_address && target > 0)
        --target;
    Dl_info info{};
    void* extra = nullptr;
    if (::dladdr1(reinterpret_cast<void*>(target), &info, &extra, RTLD_DL_SYMENT) == 0 || !info.dli_sname ||
        !info.dli_saddr) {
        return {};
    }
    // dladdr gives the nearest symbol below; it names the address only when
    // the address lies inside that symbol.
    const auto* symbol = static_cast<const ElfW(Sym)*>(extra);
    const auto start = reinterpret_cast<std::uintptr_t>(info.dli_saddr);
    // A symbol at 0x1000 of size 0x20 covers up to 0x101F, so 0x1020 gets no name. With size 0 or
    // no symbol entry there is nothing to check, and the nearest name stands.
    if (symbol && symbol->st_size != 0 && target - start >= symbol->st_size)
        return {};
    return demangle(info.dli_sname);
}

} // namespace

[[gnu::noinline]] int capture_stack(void** frames, int max)
{
    if (!frames || max <= 0)
        return 0;
    // Room for the frames of backtrace and of this function, which are dropped:
    // the stack is given from the return address into the caller on.
    constexpr int own_frames = 8;
    std::unique_ptr<void*[]> all(new void*[static_cast<std::size_t>(max) + own_frames]);
    const int n = ::backtrace(all.get(), max + own_frames);
    void* const caller = __builtin_return_address(0);
    int first = 0;
    // Looking for the caller's address, not a fixed index, copes with a varying number of frames
    // on top.
    while (first < n && first < own_frames && all[first] != caller)
        ++first;
    if (first == n || first == own_frames)
        first = 1; // not found: drop this function's frame only
    int count = 0;
    for (int i = first; i < n && count < max; ++i)
        frames[count++] = all[i];
    asm volatile("" ::: "memory"); // keeps the return address ours (no tail call)
    return count;
}

const void* context_pc(const void* context)
{
    if (!context)
        return nullptr;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return nullptr;
#endif
}

std::string symbol_name(const void* address, bool return_address)
{
    // Loaded once, so the pointer tested is the pointer called.
    if (symbol_name_hook hook = name_hook.load())
        return hook(address, return_address);
    return lookup(address, return_address);
}

// Gives back the previous hook, so that it can be put back later.
symbol_name_hook set_symbol_name_hook(symbol_name_hook hook) { return name_hook.exchange(hook); }

std::string demangle(const char* name)
{
    if (!name)
        return {};
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    if (status != 0 || !readable)
        return name;
    return without_parameters(readable.get());
}

} // namespace platform
