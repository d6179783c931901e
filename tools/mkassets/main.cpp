// mkassets OUTDIR: makes every data file of the game (scenes, materials, textures, pictures,
// sprites, fonts, panel, shading table, highscores, music, effects) in OUTDIR, the same bytes
// on every run; the desktop entry and icon of an installed game go into OUTDIR/desktop.
#include <cstdio>
#include <filesystem>

#include "tools/mkassets/circuit.h"
#include "tools/mkassets/desktop.h"
#include "tools/mkassets/mesh.h"
#include "tools/mkassets/models.h"
#include "tools/mkassets/music.h"
#include "tools/mkassets/out.h"
#include "tools/mkassets/pictures.h"
#include "tools/mkassets/textures.h"

namespace {

bool make_music()
{
    return write_bytes("data/proba.xm", xm_bytes(title_song())) &&
           write_bytes("data/incident.xm", xm_bytes(race_song())) &&
           write_bytes("data/effects.xm", xm_bytes(effect_bank()));
}

bool make_scenes()
{
    CIRCUIT c = make_circuit();
    bool ok = write_text("circuit.asc", asc_text(c.objects, c.cameras));
    const char* cars[3] = {"ncar2.asc", "ncar4.asc", "ncar6.asc"};
    for (int i = 0; i < 3; i++) ok = write_text(cars[i], asc_text(car_model(i), {})) && ok;
    ok = write_text("chopper1.asc", asc_text(chopper_model(), {})) && ok;
    ok = write_text("track.asc", asc_text({skid_model()}, {})) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkassets OUTDIR\n");
        return 2;
    }
    out_dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out_dir + "/material", ec);
    std::filesystem::create_directories(out_dir + "/data", ec);
    std::filesystem::create_directories(out_dir + "/desktop", ec);
    if (ec) {
        std::fprintf(stderr, "mkassets: cannot create folders in %s\n", out_dir.c_str());
        return 1;
    }
    bool ok = make_music();
    ok = make_materials() && ok;
    ok = make_scenes() && ok;
    ok = make_pictures() && ok;
    ok = make_desktop_files(out_dir + "/desktop") && ok;
    return ok ? 0 : 1;
}
