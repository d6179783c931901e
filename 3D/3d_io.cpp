// 3d_io: the ASC scene reader and writer. Lines are read whole, whatever their length, and
// matched the way formatted scanning matches them: literal text from the start of the line,
// a blank matching any run of white space, numbers after optional white space. Keywords
// match in any case, as other tools write them in other capitalisation.
#include "3d_io.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "3d_mat.h"
#include "3d_scrn.h"
#include "mylib/dosfile.h"
#include "mylib/errors.h"
#include "mylib/safefile.h"
#include "scene.h"

namespace {

// Every vertex or face takes a line of well over 8 bytes, so a count above file size / 8
// cannot be met by the rest of the file: it is refused before anything is allocated.
constexpr long BYTES_PER_ITEM = 8;

struct ASC_READER {
    FILE* f;
    const char* filename;
    std::string line;     // the current line; empty once the file has ended
    int line_no;          // physical lines read so far
    bool eof;             // the file has no further line
    long max_count;       // largest vertex or face count the file could hold
    std::vector<int> idx;           // the point indices of the face being read
    std::vector<TEXTURE_POINT> uv;  // its texture points
};

// The load in progress. A load cut short by a fatal exit leaves its file open; that only
// matters where the exit is intercepted (the fuzz harness), and the next load closes it.
ASC_READER reader;

[[noreturn]] void fail_line(const char* format, int line_no)
{
    char msg[100];
    std::snprintf(msg, sizeof msg, format, line_no);
    FATAL_MSG(msg);
}

[[noreturn]] void fail_eof(const ASC_READER* r)
{
    char msg[600];
    std::snprintf(msg, sizeof msg, "Unexpected end of file <%s> in line %d", r->filename,
                  r->line_no);
    FATAL_MSG(msg);
}

// ---- matching ----------------------------------------------------------------------------

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* skip_blanks(const char* s)
{
    while (is_blank(*s))
        s++;
    return s;
}

// ASCII letters in lower case; the keywords are plain ASCII.
char fold(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Matches lit at s; a blank in lit matches any run of white space, also none. Returns the
// position after the match, or null.
const char* scan_lit(const char* s, const char* lit)
{
    if (!s)
        return nullptr;
    for (; *lit; lit++) {
        if (*lit == ' ')
            s = skip_blanks(s);
        else if (fold(*s) == fold(*lit))
            s++;
        else
            return nullptr;
    }
    return s;
}

// A decimal integer after optional white space; values beyond int are clamped.
const char* scan_int(const char* s, int* v)
{
    if (!s)
        return nullptr;
    char* end;
    long x = std::strtol(s, &end, 10);
    if (end == s)
        return nullptr;
    *v = x > INT_MAX ? INT_MAX : x < INT_MIN ? INT_MIN : int(x);
    return end;
}

// A number; one written with a decimal comma and no point ("1,5") reads as with a point.
const char* scan_float(const char* s, float* v)
{
    if (!s)
        return nullptr;
    char* end;
    float x = std::strtof(s, &end);
    if (end == s)
        return nullptr;
    const char* digits = skip_blanks(s);
    if (*end == ',' && std::isdigit(uint8_t(end[1])) &&
        std::strspn(digits, "+-0123456789") == size_t(end - digits)) {
        std::string text(digits, static_cast<const char*>(end));
        const char* frac = end + 1;
        const size_t n = std::strspn(frac, "0123456789");
        text += '.';
        text.append(frac, n);
        x = std::strtof(text.c_str(), nullptr);
        end = const_cast<char*>(frac + n);
    }
    *v = x;
    return end;
}

// A finite number: infinities and NaNs would poison every later computation on the point.
const char* scan_finite(const char* s, float* v)
{
    s = scan_float(s, v);
    return s && std::isfinite(*v) ? s : nullptr;
}

// The token after optional white space, cut to size - 1 characters; empty if there is none.
void scan_token(const char* s, char* out, size_t size)
{
    size_t n = 0;
    if (s) {
        s = skip_blanks(s);
        while (s[n] && !is_blank(s[n]))
            n++;
    }
    if (n > size - 1)
        n = size - 1;
    if (n)
        std::memcpy(out, s, n);
    out[n] = 0;
}

bool contains(const ASC_READER* r, const char* text)
{
    // The exact spelling first: it is what the program and most tools write.
    return std::strstr(r->line.c_str(), text) || ::strcasestr(r->line.c_str(), text);
}

// Whether the current line begins (after white space) with word, in any case, followed by
// white space, a digit or a colon as the form wants. Lines are recognised by their form where
// the word could also stand inside an object name ("U:") or another word ("Surface").
bool begins_with(const ASC_READER* r, const char* word, const char* next)
{
    const char* s = skip_blanks(r->line.c_str());
    const size_t n = std::strlen(word);
    if (::strncasecmp(s, word, n) != 0)
        return false;
    return !next || (s[n] && std::strchr(next, s[n]));
}

bool is_face_line(const ASC_READER* r)
{
    return begins_with(r, "Face", " \t0123456789+-");
}

bool is_texture_line(const ASC_READER* r)
{
    return begins_with(r, "U:", nullptr);
}

// ---- lines -------------------------------------------------------------------------------

bool skipped(const std::string& line)
{
    return line == "\n" || line[0] == '#' || std::strstr(line.c_str(), "Page");
}

// Reads lines until a significant one is current. False when the file ended first; the
// current line is then empty. A last line without a line feed is returned with eof set.
bool advance(ASC_READER* r)
{
    while (!r->eof) {
        if (!dos_getline(&r->line, r->f))
            break;
        r->line_no++;
        if (std::feof(r->f))
            r->eof = true;
        if (skipped(r->line))
            continue;
        const size_t hash = r->line.find('#');
        if (hash != std::string::npos)
            r->line.resize(hash);
        return true;
    }
    r->eof = true;
    r->line.clear();
    return false;
}

// Advances (when step is set) and then keeps advancing until the current line contains text.
// The file ending first is an error: the object being read is incomplete.
void seek(ASC_READER* r, const char* text, bool step)
{
    if (step && !advance(r))
        fail_eof(r);
    while (!contains(r, text))
        if (!advance(r))
            fail_eof(r);
}

void need_line(ASC_READER* r)
{
    if (!advance(r))
        fail_eof(r);
}

// Finds the vertex list of obj, the current line being the one to look at first. An empty
// mesh (no points, no faces) may have no lists at all, as 3D Studio writes them: its lists
// are looked for only up to the next object header or the end of the file, and the object
// then stays empty with that header as the current line. False when there are no lists.
bool seek_vertex_list(ASC_READER* r, const OBJECT* obj)
{
    if (obj->num_points || obj->num_faces) {
        seek(r, "Vertex list:", false);
        return true;
    }
    while (!contains(r, "Vertex list:")) {
        if (contains(r, "Named object: ") || !advance(r))
            return false;
    }
    return true;
}

// ---- objects -----------------------------------------------------------------------------

// Appends a new object for a header line "...: N Faces: F" and allocates its arrays.
OBJECT* new_object(ASC_READER* r, const char* name, bool free_mesh)
{
    int n = -1, f = -1;
    const char* colon = std::strchr(r->line.c_str(), ':');
    const char* s = scan_int(colon ? colon + 1 : nullptr, &n);
    scan_int(scan_lit(s, " Faces: "), &f);
    if (n < 0 || f < 0 || n > r->max_count || f > r->max_count)
        fail_line("Bad vertex or face count in line %d", r->line_no);

    if (!grow_object_list()) {
        if (free_mesh)
            FATAL_MSG("Not enough mem to load mesh.");
        FATAL();
    }
    uint32_t index = object_list.num_objects - 1;
    NAMELIST* entry = &object_list.names[index];
    std::memset(entry, 0, sizeof *entry);
    std::strncpy(entry->name, name, sizeof entry->name - 1);

    OBJECT* obj = &object_list.objects[index];
    std::memset(obj, 0, sizeof *obj);
    obj->id = index;
    obj->type = 2;
    obj->num_points = uint32_t(n);
    obj->num_faces = uint32_t(f);
    // Zeroed, so that a load cut short leaves nothing that free_object_mem cannot release.
    obj->vectors = static_cast<VECTOR*>(ZV_CALLOC(size_t(n), sizeof(VECTOR)));
    obj->vertices = static_cast<VERTEX*>(ZV_CALLOC(size_t(n), sizeof(VERTEX)));
    obj->faces = static_cast<FACE*>(ZV_CALLOC(size_t(f), sizeof(FACE)));
    return obj;
}

void read_vertex_list(ASC_READER* r, OBJECT* obj)
{
    for (uint32_t i = 0; i < obj->num_points; i++) {
        need_line(r);
        int index = -1;
        const char* s = scan_int(scan_lit(r->line.c_str(), "Vertex "), &index);
        if (!s || index != int(i))
            fail_line("Vertices index failure in line %d", r->line_no);
        float* p = obj->vectors[i].p;
        s = scan_finite(scan_lit(s, ": X:"), &p[0]);
        s = scan_finite(scan_lit(s, " Y:"), &p[1]);
        s = scan_finite(scan_lit(s, " Z:"), &p[2]);
        if (!s)
            fail_line("Bad number in line %d", r->line_no);
    }
    seek(r, "Face list:", true);
}

// Advances (when step is set) and then on until the current line is a face line.
void seek_face(ASC_READER* r, bool step)
{
    if (step && !advance(r))
        fail_eof(r);
    while (!is_face_line(r))
        if (!advance(r))
            fail_eof(r);
}

// Point indices outside the object would make corners point past its vertices.
void check_indices(const ASC_READER* r, const OBJECT* obj, const int* idx, int num)
{
    for (int k = 0; k < num; k++)
        if (idx[k] < 0 || uint32_t(idx[k]) >= obj->num_points)
            fail_line("Point index out of range in line %d", r->line_no);
}

// Gives face its corners: point indices idx, texture points uv (or (0, 0) when null).
void set_corners(OBJECT* obj, FACE* face, const int* idx, int num, const TEXTURE_POINT* uv)
{
    face->vertices = static_cast<CLIPPED_VERTEX*>(ZV_MALLOC(size_t(num) * sizeof(CLIPPED_VERTEX)));
    for (int k = 0; k < num; k++) {
        face->vertices[k].v = &obj->vertices[idx[k]];
        face->vertices[k].t = uv ? uv[k] : TEXTURE_POINT{{0.0f, 0.0f}};
    }
    face->num = uint32_t(num);
    face->clipped_vertices = face->vertices;
    face->num_clipped = face->num;
}

void read_tri_mesh(ASC_READER* r, const char* name)
{
    OBJECT* obj = new_object(r, name, false);
    if (!seek_vertex_list(r, obj))
        return;
    read_vertex_list(r, obj);
    for (uint32_t f = 0; f < obj->num_faces; f++) {
        seek_face(r, true);
        int index = -1, idx[3] = {-1, -1, -1};
        const char* s = scan_int(scan_lit(r->line.c_str(), "Face "), &index);
        if (!s || index != int(f))
            fail_line("Face index failure in line %d", r->line_no);
        s = scan_int(scan_lit(s, ": A:"), &idx[0]);
        s = scan_int(scan_lit(s, " B:"), &idx[1]);
        scan_int(scan_lit(s, " C:"), &idx[2]);
        check_indices(r, obj, idx, 3);
        set_corners(obj, &obj->faces[f], idx, 3, nullptr);
        set_face_material_index(&obj->faces[f], 0);
    }
    advance(r);
}

// The library index of the material called name, loading material\<name>.mat when the
// library does not hold it yet.
intptr_t resolve_material(ASC_READER* r, const char* name)
{
    for (int32_t k = 0; k < material_count; k++)
        if (std::strcmp(material_list[k].material_name, name) == 0)
            return k;
    char path[32];
    std::snprintf(path, sizeof path, "material\\%s.mat", name);
    intptr_t k = material_count;
    if (!load_material(path)) {
        char msg[700];
        std::snprintf(msg, sizeof msg, "[%s, line: %d] Can't load Material <%s>", r->filename,
                      r->line_no, path);
        FATAL_MSG(msg);
    }
    return k;
}

// Reads the num point indices of a free-mesh face line: the first right after "Vnum:", each
// further one after the next ':'.
void read_vnum(ASC_READER* r, int* idx, int num)
{
    const char* c = ::strcasestr(r->line.c_str(), "Vnum:");
    if (!c)
        FATAL_MSG("Vnum - error");
    c += 4; // the ':' of "Vnum:"
    for (int k = 0; k < num; k++) {
        if (k > 0 && !(c = std::strchr(c + 1, ':')))
            FATAL_MSG("Vnum - error");
        idx[k] = -1;
        scan_int(c + 1, &idx[k]);
    }
}

// Reads num texture points from a "U: u V: v U: ..." line.
void read_uv(ASC_READER* r, TEXTURE_POINT* uv, int num)
{
    const char* start = skip_blanks(r->line.c_str());
    for (int k = 0; k < num; k++) {
        if (k > 0 && !(start = ::strcasestr(start + 1, "U:")))
            FATAL_MSG("Texture - error");
        const char* s = scan_finite(scan_lit(start, "U: "), &uv[k].p[0]);
        if (!scan_finite(scan_lit(s, " V: "), &uv[k].p[1]))
            fail_line("Bad number in line %d", r->line_no);
    }
}

void read_free_face(ASC_READER* r, OBJECT* obj, uint32_t f)
{
    seek_face(r, false);
    int index = -1, num = -1;
    const char* s = scan_int(scan_lit(skip_blanks(r->line.c_str()), "Face "), &index);
    if (!s || index != int(f))
        fail_line("Face index failure in line %d", r->line_no);
    scan_int(scan_lit(s, ": Num: "), &num);
    // Every corner takes at least a ':' of the line: a larger count cannot be met.
    if (num > 0 && size_t(num) > r->line.size())
        FATAL_MSG("Vnum - error");
    if (num < 3)
        fail_line("Face with fewer than 3 corners in line %d", r->line_no);
    r->idx.resize(size_t(num));
    int* idx = r->idx.data();
    read_vnum(r, idx, num);
    check_indices(r, obj, idx, num);

    intptr_t material = 0;
    advance(r);
    if (contains(r, "Material: ")) {
        char name[9];
        scan_token(scan_lit(skip_blanks(r->line.c_str()), "Material:"), name, sizeof name);
        material = resolve_material(r, name);
        advance(r);
    }
    r->uv.resize(size_t(num));
    // The texture line is known by its start: a "U:" elsewhere may be part of the next
    // object's name.
    bool mapped = is_texture_line(r);
    if (mapped) {
        read_uv(r, r->uv.data(), num);
        advance(r);
    }
    set_corners(obj, &obj->faces[f], idx, num, mapped ? r->uv.data() : nullptr);
    set_face_material_index(&obj->faces[f], material);
}

void read_free_mesh(ASC_READER* r, const char* name)
{
    OBJECT* obj = new_object(r, name, true);
    advance(r);
    if (contains(r, "Detail Level:")) {
        int level = 0;
        scan_int(scan_lit(r->line.c_str(), "Detail Level: "), &level);
        obj->detail_level = uint32_t(level);
    }
    if (!seek_vertex_list(r, obj))
        return;
    read_vertex_list(r, obj);
    advance(r);
    for (uint32_t f = 0; f < obj->num_faces; f++)
        read_free_face(r, obj, f);
}

void read_camera(ASC_READER* r)
{
    seek(r, "Position:", false);
    float x = 0, y = 0, z = 0;
    const char* s = scan_finite(scan_lit(r->line.c_str(), "Position: X:"), &x);
    s = scan_finite(scan_lit(s, " Y:"), &y);
    if (!scan_finite(scan_lit(s, " Z:"), &z))
        fail_line("Bad number in line %d", r->line_no);
    cameras = static_cast<VECTOR*>(ZV_REALLOC(cameras, size_t(camera_count + 1) * sizeof(VECTOR)));
    // The track plane is the file's x-z plane; its y (height) is not kept.
    cameras[camera_count++] = VECTOR{{-x, -z, 0.0f}};
    advance(r);
}

// The current line holds "Named object: ".
void read_object(ASC_READER* r)
{
    // The name is the token after the opening quote, less its last character (the closing
    // quote): a name with a blank is cut there. No quoted form gives the empty name.
    char token[sizeof(NAMELIST::name) + 1];
    scan_token(scan_lit(r->line.c_str(), "Named object: \""), token, sizeof token);
    size_t len = std::strlen(token);
    if (len)
        token[len - 1] = 0;
    char name[sizeof(NAMELIST::name)] = {};
    std::memcpy(name, token, std::min(std::strlen(token), sizeof name - 1));

    advance(r);
    if (contains(r, "Tri-mesh"))
        read_tri_mesh(r, name);
    else if (contains(r, "Free-mesh"))
        read_free_mesh(r, name);
    else if (contains(r, "Camera"))
        read_camera(r);
    else
        advance(r);
}

long file_size(FILE* f)
{
    struct stat st;
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode))
        return LONG_MAX;
    return long(st.st_size);
}

} // namespace

void read_asc(const char* filename)
{
    ASC_READER* r = &reader;
    if (r->f)
        std::fclose(r->f);
    r->f = dos_fopen(filename, "r");
    if (!r->f) {
        char msg[600];
        std::snprintf(msg, sizeof msg, "Unable to open file\n<%s>", filename);
        show_error(msg);
        return;
    }
    r->filename = filename;
    r->line_no = 0;
    r->eof = false;
    r->line.clear();
    long size = file_size(r->f);
    r->max_count = size == LONG_MAX ? INT_MAX : size / BYTES_PER_ITEM + 1;

    advance(r);
    while (!r->eof) {
        if (contains(r, "Ambient light color: ") || contains(r, "Gradient "))
            advance(r);
        else if (contains(r, "Named object: "))
            read_object(r);
        else
            advance(r);
    }
    std::fclose(r->f);
    r->f = nullptr;

    convert_num_to_material();
    calculate_normal_lengths(nullptr);
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        calc_object_radius(&object_list.objects[i]);
}

// ---- writing -----------------------------------------------------------------------------

namespace {

// Truncation toward zero that cannot overflow: out-of-range values are clamped, NaN is 0.
int trunc_to_int(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0f)
        return INT_MAX;
    if (v <= -2147483648.0f)
        return INT_MIN;
    return int(v);
}

// The face's material entry, or the default material when the reference is not an entry.
const MATERIAL* face_material(const FACE* face)
{
    for (int32_t k = 0; k < material_count; k++)
        if (face->material == material_list + k)
            return face->material;
    return material_count > 0 ? material_list : nullptr;
}

void write_header(SAFE_FILE* w)
{
    long faces = 0, points = 0;
    for (uint32_t i = 0; i < object_list.num_objects; i++) {
        faces += object_list.objects[i].num_faces;
        points += object_list.objects[i].num_points;
    }
    safe_printf(w, "#\n# 3D-File V1.0\n#\n#\n# Statistics:\n#\n");
    safe_printf(w, "# Objects: %d\n", int(object_list.num_objects) + camera_count);
    safe_printf(w, "# Total Faces: %ld\n# Total Vertices: %ld\n#\n", faces, points);
}

void write_camera(SAFE_FILE* w, int k)
{
    const float* p = cameras[k].p;
    safe_printf(w, "\n\n\nNamed object: \"Camera %03d\"\nCamera\n", k);
    safe_printf(w, "Position: X: %d Y: %d Z: %d\n", trunc_to_int(-p[0]), trunc_to_int(p[2]),
        trunc_to_int(-p[1]));
}

void write_face(SAFE_FILE* w, const OBJECT* obj, uint32_t f)
{
    const FACE* face = &obj->faces[f];
    safe_printf(w, "Face %u: Num: %u   Vnum", f, face->num);
    for (uint32_t k = 0; k < face->num; k++)
        safe_printf(w, ":%d ", int(face->vertices[k].v - obj->vertices));
    safe_printf(w, "\n");
    const MATERIAL* m = face_material(face);
    if (!m)
        return; // no library at all: the reader gives such faces the default material
    safe_printf(w, "Material: %s\n", m->material_name);
    if (!is_texture_type(m->flags))
        return;
    for (uint32_t k = 0; k < face->num; k++)
        safe_printf(w, "U:%3.1f V:%3.1f ", double(face->vertices[k].t.p[0]),
            double(face->vertices[k].t.p[1]));
    safe_printf(w, "\n");
}

void write_object(SAFE_FILE* w, uint32_t i)
{
    const OBJECT* obj = &object_list.objects[i];
    safe_printf(w, "\n\n\nNamed object: \"%s\"\n", object_list.names[i].name);
    safe_printf(w, "Free-mesh, Vertices: %u      Faces: %u\n", obj->num_points, obj->num_faces);
    safe_printf(w, "Detail Level: %d\n", int(obj->detail_level));
    safe_printf(w, "Vertex list:\n");
    for (uint32_t k = 0; k < obj->num_points; k++) {
        const float* p = obj->vectors[k].p;
        safe_printf(w, "Vertex %u:  X: %f     Y: %f     Z: %f\n", k, double(p[0]), double(p[1]),
            double(p[2]));
    }
    safe_printf(w, "Face list:\n");
    for (uint32_t f = 0; f < obj->num_faces; f++)
        write_face(w, obj, f);
}

} // namespace

// The first object whose name would not read back, or -1.
static int first_unsaveable_name()
{
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        if (!asc_name_saves(object_list.names[i].name))
            return int(i);
    return -1;
}

bool write_asc_file(const char* filename)
{
    if (first_unsaveable_name() >= 0)
        return false;
    SAFE_FILE w;
    if (!safe_open(&w, dos_path(filename).c_str()))
        return false;
    write_header(&w);
    for (int k = 0; k < camera_count; k++)
        write_camera(&w, k);
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        write_object(&w, i);
    return safe_commit(&w);
}

void write_asc(const char* filename)
{
    char msg[600];
    const int bad = first_unsaveable_name();
    if (bad >= 0) {
        std::snprintf(msg, sizeof msg, "Object name <%s> cannot be saved:\n%s",
                      object_list.names[bad].name, ASC_NAME_RULE);
        show_error(msg);
        return;
    }
    if (write_asc_file(filename))
        return;
    std::snprintf(msg, sizeof msg, "Unable to write file\n<%s>", filename);
    show_error(msg);
}

bool asc_name_saves(const char* name)
{
    for (const char* c = name; *c; c++)
        if (is_blank(*c) || *c == '#')
            return false;
    return !std::strstr(name, "Page");
}
