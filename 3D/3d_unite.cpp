// 3d_unite: coplanar face merging. Both searches share the test of one pair of faces
// (merge_pair); unite_faces only finds the pairs worth testing faster, through an index of
// directed edges, and visits them in the order the plain search does.
#include "3d_unite.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "3d_scrn.h"
#include "3d_vecs.h"
#include "mylib/clock.h"
#include "mylib/display.h"
#include "mylib/errors.h"
#include "settings.h"

namespace {

// ---- one pair of faces ---------------------------------------------------------------------

// Normals of the same direction: |cos - 1| < 1e-7, an angle below about 0.026 degrees. The
// lengths are taken from the normals themselves in double: the stored float lengths are
// rounded enough to push two identical normals past the tolerance.
bool same_direction(const PLANE& a, const PLANE& b)
{
    const float* n = a.normal.p;
    const float* m = b.normal.p;
    double nm = double(n[0]) * m[0] + double(n[1]) * m[1] + double(n[2]) * m[2];
    double nn = double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2];
    double mm = double(m[0]) * m[0] + double(m[1]) * m[1] + double(m[2]) * m[2];
    // A degenerate face (zero normal) gives 0 / 0, which fails the test.
    return std::fabs(nm / std::sqrt(nn * mm) - 1.0) < 1e-7;
}

VECTOR point_of(const CLIPPED_VERTEX& corner)
{
    return VECTOR{{corner.v->p[0], corner.v->p[1], corner.v->p[2]}};
}

// Every corner must turn the way the normal points; a reflex corner or three points in a line
// make the polygon unusable for the span tracers, which expect convex faces.
bool convex(const CLIPPED_VERTEX* list, uint32_t n, const VECTOR& normal)
{
    for (uint32_t c = 0; c < n; c++) {
        VECTOR l = point_of(list[c]);
        VECTOR next = point_of(list[(c + 1) % n]);
        VECTOR r = {{next.p[0] - l.p[0], next.p[1] - l.p[1], next.p[2] - l.p[2]}};
        if (!right_of_plane(l, r, normal, point_of(list[(c + 2) % n])))
            return false;
    }
    return true;
}

// a's edge from corner i to i + 1 is b's edge from corner j + 1 to j. The merged polygon runs
// along a up to that edge's start, round b's other corners, and back along a from the edge's
// end; the shared corners keep a's texture points. b is absorbed when the polygon is convex
// and within the corner limit.
bool try_merge(FACE* a, uint32_t i, FACE* b, uint32_t j)
{
    if (b->num < 3 || a->num + b->num - 2 > UNITE_MAX_CORNERS)
        return false;
    const uint32_t n = a->num + b->num - 2;
    CLIPPED_VERTEX candidate[UNITE_MAX_CORNERS];
    uint32_t k = 0;
    for (uint32_t e = 0; e <= i; e++)
        candidate[k++] = a->vertices[e];
    for (uint32_t e = 0; e < b->num - 2; e++)
        candidate[k++] = b->vertices[(j + 2 + e) % b->num];
    for (uint32_t e = i + 1; e < a->num; e++)
        candidate[k++] = a->vertices[e];
    if (!convex(candidate, n, a->plane.normal))
        return false;
    auto* list = static_cast<CLIPPED_VERTEX*>(ZV_MALLOC(n * sizeof(CLIPPED_VERTEX)));
    std::memcpy(list, candidate, n * sizeof(CLIPPED_VERTEX));
    std::free(a->vertices);
    a->vertices = list;
    a->num = n;
    // The list drawn last pointed into the released one; the face is unclipped until the next
    // frame cuts it again.
    a->clipped_vertices = list;
    a->num_clipped = n;
    b->flags = FACE_ABSORBED;
    return true;
}

// Tries every edge of a against every corner of b, a's edges in order and b's corners in
// order. After a merge the search goes on with b's remaining corners and a's remaining edges
// in its new list. Returns whether b was absorbed.
bool merge_pair(FACE* a, FACE* b)
{
    bool absorbed = false;
    for (uint32_t i = 0; i < a->num; i++)
        for (uint32_t j = 0; j < b->num; j++) {
            const VERTEX* p = a->vertices[i].v;
            const VERTEX* q = a->vertices[(i + 1) % a->num].v;
            if (b->vertices[j].v == q && b->vertices[(j + 1) % b->num].v == p &&
                try_merge(a, i, b, j))
                absorbed = true;
        }
    return absorbed;
}

// ---- progress and the end of a run -----------------------------------------------------------

struct PROGRESS {
    bool shown;
    uint64_t tick; // program clock tick of the last bar shown
};

// Nobody sees more than one bar per retrace, and drawing one per face would cost more than
// the merge: the bar is drawn and shown only when a tick has passed since the last one.
void show_progress(PROGRESS* progress, uint32_t done, uint32_t total)
{
    const uint64_t now = clock_ticks();
    if (progress->shown && now == progress->tick)
        return;
    progress->shown = true;
    progress->tick = now;
    progress_bar(float(done) / float(total) * 100.0f);
    display_present();
}

// Removes the absorbed faces (the others keep their order and records), recomputes the planes
// and clears the status line.
void finish(OBJECT* obj)
{
    uint32_t kept = 0;
    for (uint32_t f = 0; f < obj->num_faces; f++)
        if (obj->faces[f].flags != FACE_ABSORBED)
            kept++;
    if (kept != obj->num_faces) {
        auto* faces = static_cast<FACE*>(ZV_MALLOC(kept * sizeof(FACE)));
        uint32_t k = 0;
        for (uint32_t f = 0; f < obj->num_faces; f++) {
            if (obj->faces[f].flags == FACE_ABSORBED)
                std::free(obj->faces[f].vertices);
            else
                faces[k++] = obj->faces[f];
        }
        std::free(obj->faces);
        obj->faces = faces;
        obj->num_faces = kept;
    }
    calculate_normal_lengths(obj);
    box_3d(0, SCREEN_HEIGHT - 10, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
}

// ---- the edge index --------------------------------------------------------------------------

struct EDGE_KEY {
    const VERTEX* from;
    const VERTEX* to;
    bool operator==(const EDGE_KEY&) const = default;
};

struct EDGE_HASH {
    size_t operator()(const EDGE_KEY& k) const
    {
        uint64_t a = reinterpret_cast<uintptr_t>(k.from), b = reinterpret_cast<uintptr_t>(k.to);
        return size_t((a >> 3) * 0x9E3779B97F4A7C15ull ^ (b >> 3) * 0xC2B2AE3D27D4EB4Full);
    }
};

struct EDGE_NODE {
    uint32_t face;
    uint32_t next; // next node of the same edge, NONE at the end
};

constexpr uint32_t NONE = 0xFFFFFFFF; // no node, no face

// Directed edges -> the faces holding them. Entries are only ever added: a face that grew or
// was absorbed keeps its old entries, so a lookup yields every face that holds the edge now
// and perhaps some that no longer do (the pair test sorts those out).
struct EDGE_INDEX {
    std::unordered_map<EDGE_KEY, uint32_t, EDGE_HASH> head;
    std::vector<EDGE_NODE> nodes;
};

void add_face_edges(EDGE_INDEX* index, const FACE& face, uint32_t id)
{
    for (uint32_t i = 0; i < face.num; i++) {
        EDGE_KEY key = {face.vertices[i].v, face.vertices[(i + 1) % face.num].v};
        auto it = index->head.try_emplace(key, NONE).first;
        index->nodes.push_back(EDGE_NODE{id, it->second});
        it->second = uint32_t(index->nodes.size() - 1);
    }
}

// The faces still to visit for one face a, smallest index first, each once per run.
struct VISIT_QUEUE {
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<uint32_t>> next;
    std::vector<uint32_t> queued_for; // per face: the a it was queued for last
};

// Queues every face from index `from` on that holds one of a's edges reversed. Faces below
// `from` were visited while a did not yet reach them: they wait for the next run.
void queue_neighbours(VISIT_QUEUE* queue, const EDGE_INDEX& index, const FACE& a, uint32_t a_id,
                      uint32_t from)
{
    for (uint32_t i = 0; i < a.num; i++) {
        auto it = index.head.find(EDGE_KEY{a.vertices[(i + 1) % a.num].v, a.vertices[i].v});
        if (it == index.head.end())
            continue;
        for (uint32_t n = it->second; n != NONE; n = index.nodes[n].next) {
            uint32_t b = index.nodes[n].face;
            if (b != a_id && b >= from && queue->queued_for[b] != a_id) {
                queue->queued_for[b] = a_id;
                queue->next.push(b);
            }
        }
    }
}

} // namespace

void unite_faces_plain(OBJECT* obj)
{
    // After a frame the working points and planes hold camera or screen values: merge in
    // model space.
    calculate_normal_lengths(obj);
    const uint32_t n = obj->num_faces;
    PROGRESS progress = {};
    uint32_t done = 0;
    for (uint32_t i = 0; i < n; i++) {
        FACE* a = &obj->faces[i];
        if (a->flags == FACE_ABSORBED)
            continue;
        show_progress(&progress, done++, n);
        for (uint32_t j = 0; j < n; j++) {
            FACE* b = &obj->faces[j];
            if (j != i && b->flags != FACE_ABSORBED && same_direction(a->plane, b->plane))
                merge_pair(a, b);
        }
    }
    finish(obj);
}

// A face b changes nothing for a unless it holds one of a's edges reversed when its turn
// comes, and b's list does not change during a's turn. Such an edge was in a's list when
// a's turn began, or came with a merge of a face before b; so the faces worth visiting are
// looked up at those two moments and visited in index order, which is the plain search's
// order without the faces it passes in vain.
void unite_faces(OBJECT* obj)
{
    calculate_normal_lengths(obj); // model space, as in the plain search
    const uint32_t n = obj->num_faces;
    EDGE_INDEX index;
    index.head.reserve(size_t(n) * 3);
    index.nodes.reserve(size_t(n) * 4);
    for (uint32_t f = 0; f < n; f++)
        add_face_edges(&index, obj->faces[f], f);
    VISIT_QUEUE queue;
    queue.queued_for.assign(n, NONE);
    PROGRESS progress = {};
    uint32_t done = 0;
    for (uint32_t i = 0; i < n; i++) {
        FACE* a = &obj->faces[i];
        if (a->flags == FACE_ABSORBED)
            continue;
        show_progress(&progress, done++, n);
        queue_neighbours(&queue, index, *a, i, 0);
        while (!queue.next.empty()) {
            uint32_t j = queue.next.top();
            queue.next.pop();
            FACE* b = &obj->faces[j];
            if (b->flags == FACE_ABSORBED || !same_direction(a->plane, b->plane) ||
                !merge_pair(a, b))
                continue;
            add_face_edges(&index, *a, i);
            queue_neighbours(&queue, index, *a, i, j + 1);
        }
    }
    finish(obj);
}
