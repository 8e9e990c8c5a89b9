#pragma once

// Work that may block without end inside the system (opening or reading a file of a stalled network
// folder) runs on a pool of its own that nothing waits for when the program ends, so such a file never
// keeps the program from quitting. The job must own what it touches (no pointer into the program's
// objects); its result is handed back like that of runInBackground, while `context` lives.

#include "platform/Background.h"

namespace quelm {

QThreadPool* unawaitedPool();

template <typename Work, typename Then>
void runInBackgroundUnawaited(QObject* context, Work work, Then then) {
    Background::detail::submit(context, unawaitedPool(), std::move(work), std::move(then));
}

// The same, handed back only while `generation` is still `token`'s current one.
template <typename Work, typename Then>
void runInBackgroundUnawaited(QObject* context, const BackgroundToken& token, quint64 generation, Work work,
                              Then then) {
    using Result = std::invoke_result_t<Work>;
    Background::detail::submit(context, unawaitedPool(), std::move(work),
                               [&token, generation, then = std::move(then)](Result result) mutable {
                                   if (token.isCurrent(generation)) then(std::move(result));
                               });
}

} // namespace quelm
