#include "output/diagnostics/AutoFrameRateGovernor.h"

#include <algorithm>
#include <cmath>

#include "model/project/RenderSettings.h"
#include "platform/log/Log.h"

namespace quillora {

std::atomic<int> AutoFrameRateGovernor::effectiveFPS{0};

namespace {
long long whole(double value) { return static_cast<long long>(value); }
}  // namespace

void AutoFrameRateGovernor::restartWindow(double now) {
    windowStart = now;
    windowFrames = 1;
}

void AutoFrameRateGovernor::rebuildLadder(int chosen, double now) {
    target = chosen;
    ladder.clear();
    double f = chosen;
    if (f >= 24) ladder.push_back(f);
    if (f * 0.5 >= 24) ladder.push_back(f * 0.5);
    if (f * 0.25 >= 24) ladder.push_back(f * 0.25);
    if (ladder.empty()) ladder.push_back(f);
    step = 0;
    probeFrom.reset();
    slowWindows = 0;
    probeDelay = 30;
    effectiveFPS.store(chosen);
    restartWindow(now);
}

double AutoFrameRateGovernor::applyStep(int index, double now) {
    step = index;
    slowWindows = 0;
    effectiveFPS.store(static_cast<int>(std::round(ladder[static_cast<size_t>(index)])));
    restartWindow(now);
    return 1.0 / ladder[static_cast<size_t>(index)];
}

std::optional<double> AutoFrameRateGovernor::tick(double now) {
    int chosen = RenderSettings::framesPerSecond(RenderSettings::currentFPS());
    if (chosen != target) {
        rebuildLadder(chosen, now);
        return std::nullopt;
    }

    if (!RenderSettings::autoFrameRateEnabled()) {
        if (step != 0) {
            logf("[AUTOFPS-DEBUG-OFF] back to %d fps", target);
            return applyStep(0, now);
        }
        return std::nullopt;
    }

    windowFrames += 1;
    double elapsed = now - windowStart;
    const bool probing = probeFrom.has_value();
    const double judgeAfter = probing ? 1.5 : 2.0;
    const double staleAfter = probing ? 3.0 : 4.0;
    if (elapsed < judgeAfter) return std::nullopt;
    if (elapsed >= staleAfter) {
        restartWindow(now);
        return std::nullopt;
    }

    const double rung = ladder[static_cast<size_t>(step)];
    const double threshold = rung * 0.8;
    const double delivered = (windowFrames - 1) / elapsed;
    restartWindow(now);

    if (!probing) {
        if (delivered >= threshold) {
            slowWindows = 0;
            if (step == 0 || now < nextProbe) return std::nullopt;
            probeFrom = step;
            logf("[AUTOFPS-DEBUG-PROBE] trying %lld fps", whole(ladder[static_cast<size_t>(step - 1)]));
            return applyStep(step - 1, now);
        }
        slowWindows += 1;
        if (slowWindows >= 2 && step + 1 < static_cast<int>(ladder.size())) {
            logf("[AUTOFPS-DEBUG-DOWN] %lld fps delivered %lld; dropping to %lld", whole(rung), whole(delivered),
                 whole(ladder[static_cast<size_t>(step + 1)]));
            nextProbe = now + probeDelay;
            return applyStep(step + 1, now);
        }
        return std::nullopt;
    }

    int cameFrom = *probeFrom;
    probeFrom.reset();
    if (delivered >= threshold) {
        logf("[AUTOFPS-DEBUG-PROBE-OK] holding %lld fps (delivered %lld)", whole(rung), whole(delivered));
        probeDelay = 30;
        nextProbe = now + 30;
        return std::nullopt;
    }
    probeDelay = std::min(240.0, probeDelay * 2);
    nextProbe = now + probeDelay;
    logf("[AUTOFPS-DEBUG-PROBE-FAIL] %lld fps delivered %lld; back to %lld, next try in %lld s", whole(rung),
         whole(delivered), whole(ladder[static_cast<size_t>(cameFrom)]), whole(probeDelay));
    return applyStep(cameFrom, now);
}

}  // namespace quillora
