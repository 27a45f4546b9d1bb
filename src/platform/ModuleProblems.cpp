/*
 * Gathers messages under a mutex and hands them over in one batch to whoever asks first.
 */
#include "platform/ModuleProblems.h"

#include <QMutexLocker>
#include <utility>

ModuleProblems& ModuleProblems::instance() {
    static ModuleProblems* const problems = new ModuleProblems;  // lives as long as the process
    return *problems;
}

void ModuleProblems::add(const QString& text) {
    {
        const QMutexLocker lock(&mutex_);
        pending_.append(text);
    }
    occurred_ = true;
    // The lock is released by now, so a directly connected slot can call take() without a
    // deadlock.
    Q_EMIT added();
}

QStringList ModuleProblems::take() {
    const QMutexLocker lock(&mutex_);
    return std::exchange(pending_, {});
}
