// effect_recorder: records every effect the program starts (channel, effect, pitch and
// volume as factors, pan) while the recorder lives, with or without a sound card.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "services/services.h"

struct STARTED_EFFECT {
    int channel, effect;
    double volume, pitch; // factors: 1.0 = as recorded
    int32_t pan;
    bool operator==(const STARTED_EFFECT&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const STARTED_EFFECT& e)
{
    return o << "channel " << e.channel << " effect " << e.effect << " volume " << e.volume
             << " pitch " << e.pitch << " pan " << e.pan;
}

class EffectRecorder {
public:
    EffectRecorder()
    {
        log().clear();
        sp_effect_listener = [](int channel, int effect, int32_t volume, int32_t pitch, int32_t pan) {
            log().push_back({channel, effect, volume / 65536.0, pitch / 65536.0, pan});
        };
    }
    ~EffectRecorder() { sp_effect_listener = nullptr; }
    EffectRecorder(const EffectRecorder&) = delete;
    EffectRecorder& operator=(const EffectRecorder&) = delete;

    static std::vector<STARTED_EFFECT>& log()
    {
        static std::vector<STARTED_EFFECT> started;
        return started;
    }
    // The pitch factors of the effects started, in order.
    std::vector<double> pitches() const
    {
        std::vector<double> p;
        for (const STARTED_EFFECT& e : log())
            p.push_back(e.pitch);
        return p;
    }
};

// A started effect at full volume in the centre, as every game event plays its sound.
inline STARTED_EFFECT played(int channel, int effect, double pitch)
{
    return {channel, effect, 1.0, pitch, 32768};
}
