#pragma once

#include "shell/Shell.h"

#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <functional>

namespace quelm {

// Answers shell commands from a table instead of running them, and records every command it was given.
// Rules are tried in the order added; the first whose pattern (a regular expression searched in the
// command) matches answers, and may run an effect first (making a file a real command would make).
// Unmatched commands answer `fallback`. Safe to call from several threads.
class FakeCommandRunner final : public CommandRunner {
public:
    void answer(const QString& pattern, ShellResult result, std::function<void(const QString&)> effect = {}) {
        QMutexLocker lock(&mutex_);
        rules_.append({QRegularExpression(pattern), std::move(result), std::move(effect)});
    }
    ShellResult run(const QString& command) override {
        std::function<void(const QString&)> effect;
        ShellResult result = fallback;
        {
            QMutexLocker lock(&mutex_);
            commands_ << command;
            for (const Rule& rule : rules_) {
                if (!rule.pattern.match(command).hasMatch()) continue;
                result = rule.result;
                effect = rule.effect;
                break;
            }
        }
        if (effect) effect(command);
        return result;
    }
    QStringList commands() const {
        QMutexLocker lock(&mutex_);
        return commands_;
    }
    // The commands that contain `text`.
    QStringList commandsWith(const QString& text) const {
        QStringList found;
        for (const QString& c : commands())
            if (c.contains(text)) found << c;
        return found;
    }

    ShellResult fallback{127, QStringLiteral("command not found")};

private:
    struct Rule {
        QRegularExpression pattern;
        ShellResult result;
        std::function<void(const QString&)> effect;
    };
    mutable QMutex mutex_;
    QList<Rule> rules_;
    QStringList commands_;
};

} // namespace quelm
