#pragma once

#include <type_traits>

namespace zpeek {

// Runs work(context), which touches bytes a file has mapped (FileHandles::map). Where the file was cut
// short meanwhile, touching a page it lost raises SIGBUS; that ends work where it was and returns false.
// work must leave nothing to clean up when cut off there: it must hold no object with a destructor in
// its own frames. Returns true when work ran to its end. A SIGBUS outside such work is handled as it
// would have been without this.
bool touchMappedBy(void (*work)(void*), void* context);

// touchMappedBy over a callable.
template <typename Work>
bool touchMapped(Work&& work) {
    using Callable = std::remove_reference_t<Work>;
    return touchMappedBy([](void* w) { (*static_cast<Callable*>(w))(); },
                         const_cast<void*>(static_cast<const void*>(&work)));
}

}  // namespace zpeek
