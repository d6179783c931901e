// bench unite: merges coplanar faces of 20,000-triangle terrains (a grid of 100 x 100 cells
// with random diagonals: terraces and a ramp with a few bumps, and a wholly flat one) with
// the fast search and with the plain one, and prints faces before and after and the time of
// each. `bench_unite N` uses grids of N x N cells instead (plain search: once, it is slow).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "3d_unite.h"
#include "tests/unite_mesh.h"

using namespace unite_test;

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Best of `runs` merges of fresh copies of obj, in seconds; faces after in *after.
double time_unite(void (*unite)(OBJECT*), const OBJECT& obj, int runs, uint32_t* after)
{
    double best = 1e30;
    for (int r = 0; r < runs; r++) {
        OBJECT copy = clone_object(obj);
        auto t0 = std::chrono::steady_clock::now();
        unite(&copy);
        best = std::min(best, seconds_since(t0));
        *after = copy.num_faces;
        release_object(&copy);
    }
    return best;
}

void run(const char* name, const MESH& mesh)
{
    OBJECT obj = build_object(mesh);
    uint32_t fast_after = 0, plain_after = 0;
    double fast = time_unite(unite_faces, obj, 5, &fast_after);
    double plain = time_unite(unite_faces_plain, obj, 1, &plain_after);
    std::printf("%-8s %6u faces -> %6u: fast %8.2f ms (best of 5), plain %9.1f ms (%u faces)\n",
                name, obj.num_faces, fast_after, fast * 1e3, plain * 1e3, plain_after);
    release_object(&obj);
}

} // namespace

int main(int argc, char** argv)
{
    const int cells = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    RNG rng(12);
    run("terrain", grid_mesh(rng, cells, cells));
    MESH flat = grid_mesh(rng, cells, cells);
    for (VECTOR& p : flat.points)
        p.p[2] = 0;
    run("flat", flat);
    return 0;
}
