// undo: snapshots of the scene and the editor's undo and redo history over them.
#include "editor/undo.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>

#include "3d_clip.h"
#include "scene.h"
#include "mylib/errors.h"

size_t undo_limit_bytes = size_t(64) << 20;

namespace {

constexpr size_t TEXTURE_BYTES = 256 * 256;
// Bit 0 of object and face flags: culled in the last frame, not part of the scene.
constexpr uint32_t CULLED = 1;

// ---- writing and reading a snapshot's bytes ------------------------------------------------

struct WRITER {
    std::vector<uint8_t>* d;
    void bytes(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        d->insert(d->end(), b, b + n);
    }
    template <class T> void put(const T& v) { bytes(&v, sizeof v); }
};

struct READER {
    const uint8_t* p;
    void bytes(void* out, size_t n)
    {
        std::memcpy(out, p, n);
        p += n;
    }
    template <class T> T get()
    {
        T v;
        bytes(&v, sizeof v);
        return v;
    }
};

// The snapshot's copy of the texture at p. The copies of live textures are remembered by
// address and checked by content, so an unchanged library costs nothing in a new snapshot.
struct TEXTURE_COPY {
    const uint8_t* live;
    std::shared_ptr<const std::vector<uint8_t>> copy;
};
std::vector<TEXTURE_COPY> texture_copies;

std::shared_ptr<const std::vector<uint8_t>> texture_copy(const uint8_t* p)
{
    for (TEXTURE_COPY& c : texture_copies)
        if (c.live == p && std::memcmp(c.copy->data(), p, TEXTURE_BYTES) == 0)
            return c.copy;
    auto copy = std::make_shared<const std::vector<uint8_t>>(p, p + TEXTURE_BYTES);
    // Entries no snapshot holds any more are dropped as new ones come.
    std::erase_if(texture_copies, [](const TEXTURE_COPY& c) { return c.copy.use_count() == 1; });
    texture_copies.push_back({p, copy});
    return copy;
}

void remember_texture(const uint8_t* live, const std::shared_ptr<const std::vector<uint8_t>>& copy)
{
    std::erase_if(texture_copies, [live](const TEXTURE_COPY& c) { return c.live == live; });
    texture_copies.push_back({live, copy});
}

constexpr int64_t NO_MATERIAL = -1;

int64_t material_index(const MATERIAL* m)
{
    for (int32_t k = 0; k < material_count; k++)
        if (m == material_list + k)
            return k;
    // Only a face made in code has none; any other stray reference reads back as the default.
    return m ? 0 : NO_MATERIAL;
}

// The faces' library indices back to pointers; a face without a material stays without.
void link_materials()
{
    for (uint32_t i = 0; i < object_list.num_objects; i++) {
        OBJECT* o = &object_list.objects[i];
        for (uint32_t f = 0; f < o->num_faces; f++) {
            FACE* face = &o->faces[f];
            const intptr_t k = face_material_index(face);
            face->material = k == NO_MATERIAL ? nullptr : material_list + (k < material_count ? k : 0);
        }
    }
}

void put_object(WRITER& w, uint32_t i)
{
    const OBJECT& o = object_list.objects[i];
    w.put(o.id);
    w.put(o.type);
    w.put(o.num_points);
    w.put(o.num_faces);
    w.put(reinterpret_cast<uintptr_t>(o.matrix));
    w.put(o.center);
    w.put(o.radius);
    w.put(o.detail_level);
    w.put(o.flags & ~CULLED);
    w.bytes(o.vectors, sizeof(VECTOR) * o.num_points);
    for (uint32_t f = 0; f < o.num_faces; f++) {
        const FACE& face = o.faces[f];
        w.put(face.num);
        w.put(face.flags & ~CULLED);
        w.put(material_index(face.material));
        for (uint32_t c = 0; c < face.num; c++) {
            w.put(uint32_t(face.vertices[c].v - o.vertices));
            w.put(face.vertices[c].t);
        }
    }
    w.bytes(object_list.names[i].name, sizeof object_list.names[i].name);
}

void put_material(WRITER& w, const MATERIAL& m, SCENE_SNAPSHOT* s)
{
    w.bytes(m.material_name, sizeof m.material_name);
    w.bytes(m.texture_name, sizeof m.texture_name);
    w.put(m.flags);
    w.put(m.shininess);
    w.put(material_color_int(m.color));
    w.put(uint8_t(m.texture != nullptr));
    if (m.texture)
        s->textures.push_back(texture_copy(m.texture));
}

// ---- restoring ----------------------------------------------------------------------------

void free_objects()
{
    for (uint32_t i = 0; i < object_list.num_objects; i++) {
        OBJECT* o = &object_list.objects[i];
        std::free(o->vectors);
        std::free(o->vertices);
        for (uint32_t f = 0; f < o->num_faces; f++)
            std::free(o->faces[f].vertices);
        std::free(o->faces);
    }
    std::free(object_list.objects);
    std::free(object_list.names);
    object_list = OBJECTLIST{nullptr, nullptr, 0};
    // The clipper's stores may point at corners of the released faces.
    cur_clip_buffer = 0;
    cur_clip_vertex = 0;
}

// Faces hold library indices until the library is back.
void get_face(READER& r, OBJECT* o, FACE* face)
{
    *face = FACE{};
    face->num = r.get<uint32_t>();
    face->flags = r.get<uint32_t>();
    set_face_material_index(face, intptr_t(r.get<int64_t>()));
    face->vertices = static_cast<CLIPPED_VERTEX*>(ZV_MALLOC(sizeof(CLIPPED_VERTEX) * (face->num ? face->num : 1)));
    for (uint32_t c = 0; c < face->num; c++) {
        face->vertices[c].v = o->vertices + r.get<uint32_t>();
        face->vertices[c].t = r.get<TEXTURE_POINT>();
    }
    face->clipped_vertices = face->vertices;
    face->num_clipped = face->num;
}

void get_object(READER& r, OBJECT* o, NAMELIST* name)
{
    *o = OBJECT{};
    o->id = r.get<uint32_t>();
    o->type = r.get<uint32_t>();
    o->num_points = r.get<uint32_t>();
    o->num_faces = r.get<uint32_t>();
    o->matrix = reinterpret_cast<MATRIX*>(r.get<uintptr_t>());
    o->center = r.get<VECTOR>();
    o->radius = r.get<float>();
    o->detail_level = r.get<uint32_t>();
    o->flags = r.get<uint32_t>();
    const uint32_t points = o->num_points ? o->num_points : 1;
    o->vectors = static_cast<VECTOR*>(ZV_MALLOC(sizeof(VECTOR) * points));
    o->vertices = static_cast<VERTEX*>(ZV_MALLOC(sizeof(VERTEX) * points));
    r.bytes(o->vectors, sizeof(VECTOR) * o->num_points);
    for (uint32_t i = 0; i < o->num_points; i++)
        o->vertices[i] = VERTEX{{0, 0, 0, 1.0f}, 0, 0, 0, 0};
    o->faces = static_cast<FACE*>(ZV_MALLOC(sizeof(FACE) * (o->num_faces ? o->num_faces : 1)));
    for (uint32_t f = 0; f < o->num_faces; f++)
        get_face(r, o, &o->faces[f]);
    r.bytes(name->name, sizeof name->name);
    calculate_normal_lengths(o);
}

// The library of the snapshot; a texture whose image the entry at the same place already
// holds keeps its buffer, the others get new ones, and buffers left over are released.
void get_materials(READER& r, const SCENE_SNAPSHOT& s)
{
    const int32_t count = r.get<int32_t>();
    MATERIAL* list = static_cast<MATERIAL*>(ZV_MALLOC(sizeof(MATERIAL) * size_t(count > 0 ? count : 1)));
    size_t t = 0;
    for (int32_t k = 0; k < count; k++) {
        MATERIAL& m = list[k];
        m = MATERIAL{};
        r.bytes(m.material_name, sizeof m.material_name);
        r.bytes(m.texture_name, sizeof m.texture_name);
        m.flags = r.get<uint32_t>();
        m.shininess = r.get<float>();
        const int32_t color = r.get<int32_t>();
        std::memcpy(&m.color, &color, sizeof color);
        if (!r.get<uint8_t>())
            continue;
        const std::vector<uint8_t>& image = *s.textures[t];
        uint8_t*& old = k < material_count ? material_list[k].texture : m.texture;
        if (old && std::memcmp(old, image.data(), TEXTURE_BYTES) == 0) {
            m.texture = old;
            old = nullptr; // kept, not released below
        } else {
            m.texture = static_cast<uint8_t*>(ZV_MALLOC(TEXTURE_BYTES));
            std::memcpy(m.texture, image.data(), TEXTURE_BYTES);
            remember_texture(m.texture, s.textures[t]);
        }
        t++;
    }
    for (int32_t k = 0; k < material_count; k++)
        std::free(material_list[k].texture);
    std::free(material_list);
    material_list = list;
    material_count = count;
}

void get_cameras(READER& r)
{
    const int32_t n = r.get<int32_t>();
    std::free(cameras);
    cameras = nullptr;
    if (n > 0) {
        cameras = static_cast<VECTOR*>(ZV_MALLOC(sizeof(VECTOR) * size_t(n)));
        r.bytes(cameras, sizeof(VECTOR) * size_t(n));
    }
    camera_count = n;
}

} // namespace

SCENE_SNAPSHOT take_snapshot()
{
    SCENE_SNAPSHOT s;
    WRITER w{&s.data};
    w.put(object_list.num_objects);
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        put_object(w, i);
    w.put(material_count);
    for (int32_t k = 0; k < material_count; k++)
        put_material(w, material_list[k], &s);
    w.put(camera_count);
    w.bytes(cameras, sizeof(VECTOR) * size_t(camera_count > 0 ? camera_count : 0));
    w.put(detail_level);
    w.put(show_all_objects);
    s.scene_bytes = s.data.size();
    w.put(selected_object);
    w.put(selected_face);
    w.put(selected_material);
    s.data.shrink_to_fit();
    return s;
}

void restore_snapshot(const SCENE_SNAPSHOT& s)
{
    READER r{s.data.data()};
    free_objects();
    const uint32_t n = r.get<uint32_t>();
    if (n) {
        object_list.objects = static_cast<OBJECT*>(ZV_MALLOC(sizeof(OBJECT) * n));
        object_list.names = static_cast<NAMELIST*>(ZV_MALLOC(sizeof(NAMELIST) * n));
    }
    object_list.num_objects = n;
    for (uint32_t i = 0; i < n; i++)
        get_object(r, &object_list.objects[i], &object_list.names[i]);
    get_materials(r, s);
    link_materials();
    get_cameras(r);
    detail_level = r.get<int32_t>();
    show_all_objects = r.get<signed char>();
    selected_object = r.get<int32_t>();
    selected_face = r.get<int32_t>();
    selected_material = r.get<int32_t>();
}

bool same_scene(const SCENE_SNAPSHOT& a, const SCENE_SNAPSHOT& b)
{
    if (a.scene_bytes != b.scene_bytes || a.textures.size() != b.textures.size())
        return false;
    if (std::memcmp(a.data.data(), b.data.data(), a.scene_bytes) != 0)
        return false;
    for (size_t t = 0; t < a.textures.size(); t++)
        if (a.textures[t] != b.textures[t] && *a.textures[t] != *b.textures[t])
            return false;
    return true;
}

// ---- the history --------------------------------------------------------------------------

namespace {

std::deque<SCENE_SNAPSHOT> undo_stack, redo_stack; // back: the next step
SCENE_SNAPSHOT current;                            // the scene at the last checkpoint
bool have_current = false;
uint64_t next_id = 1;
uint64_t saved_id = 0;
size_t history_bytes = 0;

// The geometry of the undo and redo steps plus each texture copy once that only they hold
// (the current state's copies stand for the live library, which exists anyway).
void recount()
{
    std::set<const void*> live, kept;
    for (const auto& t : current.textures)
        live.insert(t.get());
    size_t n = 0;
    auto add = [&](const SCENE_SNAPSHOT& st) {
        n += st.data.capacity() + sizeof st;
        for (const auto& t : st.textures)
            if (!live.count(t.get()))
                kept.insert(t.get());
    };
    for (const SCENE_SNAPSHOT& st : undo_stack)
        add(st);
    for (const SCENE_SNAPSHOT& st : redo_stack)
        add(st);
    history_bytes = n + kept.size() * (TEXTURE_BYTES + sizeof(std::vector<uint8_t>));
}

// The oldest undo steps go first, then the farthest redo steps.
void bound_history()
{
    recount();
    while (history_bytes > undo_limit_bytes && (!undo_stack.empty() || !redo_stack.empty())) {
        if (!undo_stack.empty())
            undo_stack.pop_front();
        else
            redo_stack.pop_front();
        recount();
    }
}

void start_current()
{
    current = take_snapshot();
    current.id = next_id++;
    have_current = true;
}

} // namespace

void undo_reset()
{
    undo_stack.clear();
    redo_stack.clear();
    start_current();
    recount();
    saved_id = current.id;
}

bool undo_checkpoint()
{
    if (!have_current) {
        undo_reset();
        return false;
    }
    SCENE_SNAPSHOT now = take_snapshot();
    if (same_scene(now, current)) {
        // Only the selection moved: the next step goes back to where it is now.
        now.id = current.id;
        current = std::move(now);
        return false;
    }
    now.id = next_id++;
    undo_stack.push_back(std::move(current));
    redo_stack.clear();
    current = std::move(now);
    bound_history();
    return true;
}

static bool step(std::deque<SCENE_SNAPSHOT>* from, std::deque<SCENE_SNAPSHOT>* to)
{
    undo_checkpoint();
    if (from->empty())
        return false;
    to->push_back(std::move(current));
    current = std::move(from->back());
    from->pop_back();
    restore_snapshot(current);
    recount();
    return true;
}

bool undo_step()
{
    return step(&undo_stack, &redo_stack);
}

bool redo_step()
{
    return step(&redo_stack, &undo_stack);
}

int undo_depth()
{
    return int(undo_stack.size());
}

int redo_depth()
{
    return int(redo_stack.size());
}

size_t undo_bytes()
{
    return history_bytes;
}

bool scene_changed()
{
    return have_current && current.id != saved_id;
}

void mark_saved()
{
    saved_id = current.id;
}

void mark_unsaved()
{
    saved_id = 0;
}
