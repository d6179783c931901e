// 3d_io: the ASC scene reader and writer. Lines come in through a 500-byte buffer and are
// matched the way formatted scanning matches them: literal text from the start of the line,
// a blank matching any run of white space, numbers after optional white space.
#include "3d_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "3d_mat.h"
#include "3d_scrn.h"
#include "mylib/dosfile.h"
#include "mylib/errors.h"
#include "scene.h"

namespace {

constexpr int LINE_SIZE = 500;
// A face line of 500 bytes cannot list more corners than this.
constexpr int MAX_CORNERS = 256;
// Every vertex or face takes a line of well over 8 bytes, so a count above file size / 8
// cannot be met by the rest of the file: it is refused before anything is allocated.
constexpr long BYTES_PER_ITEM = 8;

struct ASC_READER {
    FILE* f;
    const char* filename;
    char line[LINE_SIZE]; // the current line; empty once the file has ended
    int line_no;          // physical lines read so far
    bool eof;             // the file has no further line
    long max_count;       // largest vertex or face count the file could hold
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

// Matches lit at s; a blank in lit matches any run of white space, also none. Returns the
// position after the match, or null.
const char* scan_lit(const char* s, const char* lit)
{
    if (!s)
        return nullptr;
    for (; *lit; lit++) {
        if (*lit == ' ')
            s = skip_blanks(s);
        else if (*s == *lit)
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

const char* scan_float(const char* s, float* v)
{
    if (!s)
        return nullptr;
    char* end;
    float x = std::strtof(s, &end);
    if (end == s)
        return nullptr;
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
    return std::strstr(r->line, text) != nullptr;
}

// ---- lines -------------------------------------------------------------------------------

bool skipped(const char* line)
{
    return std::strcmp(line, "\n") == 0 || line[0] == '#' || std::strstr(line, "Page");
}

// Reads lines until a significant one is current. False when the file ended first; the
// current line is then empty. A last line without a line feed is returned with eof set.
bool advance(ASC_READER* r)
{
    while (!r->eof) {
        if (!dos_fgets(r->line, LINE_SIZE, r->f))
            break;
        r->line_no++;
        if (std::feof(r->f))
            r->eof = true;
        if (skipped(r->line))
            continue;
        if (char* hash = std::strchr(r->line, '#'))
            *hash = 0;
        return true;
    }
    r->eof = true;
    r->line[0] = 0;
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

// ---- objects -----------------------------------------------------------------------------

// Appends a new object for a header line "...: N Faces: F" and allocates its arrays.
OBJECT* new_object(ASC_READER* r, const char* name, bool free_mesh)
{
    int n = -1, f = -1;
    const char* colon = std::strchr(r->line, ':');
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
        const char* s = scan_int(scan_lit(r->line, "Vertex "), &index);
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
    seek(r, "Vertex list:", false);
    read_vertex_list(r, obj);
    for (uint32_t f = 0; f < obj->num_faces; f++) {
        seek(r, "Face", true);
        int index = -1, idx[3] = {-1, -1, -1};
        const char* s = scan_int(scan_lit(r->line, "Face "), &index);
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
    const char* c = std::strstr(r->line, "Vnum:");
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
    const char* start = r->line;
    for (int k = 0; k < num; k++) {
        if (k > 0 && !(start = std::strstr(start + 1, "U:")))
            FATAL_MSG("Texture - error");
        const char* s = scan_finite(scan_lit(start, "U: "), &uv[k].p[0]);
        if (!scan_finite(scan_lit(s, " V: "), &uv[k].p[1]))
            fail_line("Bad number in line %d", r->line_no);
    }
}

void read_free_face(ASC_READER* r, OBJECT* obj, uint32_t f)
{
    seek(r, "Face", false);
    int index = -1, num = -1;
    const char* s = scan_int(scan_lit(r->line, "Face "), &index);
    if (!s || index != int(f))
        fail_line("Face index failure in line %d", r->line_no);
    scan_int(scan_lit(s, ": Num: "), &num);
    if (num > MAX_CORNERS)
        FATAL_MSG("Vnum - error");
    if (num < 3)
        fail_line("Face with fewer than 3 corners in line %d", r->line_no);
    int idx[MAX_CORNERS];
    read_vnum(r, idx, num);
    check_indices(r, obj, idx, num);

    intptr_t material = 0;
    advance(r);
    if (contains(r, "Material: ")) {
        char name[9];
        scan_token(scan_lit(r->line, "Material:"), name, sizeof name);
        material = resolve_material(r, name);
        advance(r);
    }
    TEXTURE_POINT uv[MAX_CORNERS];
    bool mapped = contains(r, "U:");
    if (mapped) {
        read_uv(r, uv, num);
        advance(r);
    }
    set_corners(obj, &obj->faces[f], idx, num, mapped ? uv : nullptr);
    set_face_material_index(&obj->faces[f], material);
}

void read_free_mesh(ASC_READER* r, const char* name)
{
    OBJECT* obj = new_object(r, name, true);
    advance(r);
    if (contains(r, "Detail Level:")) {
        int level = 0;
        scan_int(scan_lit(r->line, "Detail Level: "), &level);
        obj->detail_level = uint32_t(level);
    }
    seek(r, "Vertex list:", false);
    read_vertex_list(r, obj);
    advance(r);
    for (uint32_t f = 0; f < obj->num_faces; f++)
        read_free_face(r, obj, f);
}

void read_camera(ASC_READER* r)
{
    seek(r, "Position:", false);
    float x = 0, y = 0, z = 0;
    const char* s = scan_finite(scan_lit(r->line, "Position: X:"), &x);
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
    char token[LINE_SIZE];
    scan_token(scan_lit(r->line, "Named object: \""), token, sizeof token);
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
    r->line[0] = 0;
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

struct ASC_WRITER {
    FILE* f;
    bool ok; // every write so far succeeded
};

__attribute__((format(printf, 2, 3))) void put(ASC_WRITER* w, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (std::vfprintf(w->f, format, args) < 0)
        w->ok = false;
    va_end(args);
}

void write_header(ASC_WRITER* w)
{
    long faces = 0, points = 0;
    for (uint32_t i = 0; i < object_list.num_objects; i++) {
        faces += object_list.objects[i].num_faces;
        points += object_list.objects[i].num_points;
    }
    put(w, "#\n# 3D-File V1.0\n#\n#\n# Statistics:\n#\n");
    put(w, "# Objects: %d\n", int(object_list.num_objects) + camera_count);
    put(w, "# Total Faces: %ld\n# Total Vertices: %ld\n#\n", faces, points);
}

void write_camera(ASC_WRITER* w, int k)
{
    const float* p = cameras[k].p;
    put(w, "\n\n\nNamed object: \"Camera %03d\"\nCamera\n", k);
    put(w, "Position: X: %d Y: %d Z: %d\n", trunc_to_int(-p[0]), trunc_to_int(p[2]),
        trunc_to_int(-p[1]));
}

void write_face(ASC_WRITER* w, const OBJECT* obj, uint32_t f)
{
    const FACE* face = &obj->faces[f];
    put(w, "Face %u: Num: %u   Vnum", f, face->num);
    for (uint32_t k = 0; k < face->num; k++)
        put(w, ":%d ", int(face->vertices[k].v - obj->vertices));
    put(w, "\n");
    const MATERIAL* m = face_material(face);
    if (!m)
        return; // no library at all: the reader gives such faces the default material
    put(w, "Material: %s\n", m->material_name);
    if (!is_texture_type(m->flags))
        return;
    for (uint32_t k = 0; k < face->num; k++)
        put(w, "U:%3.1f V:%3.1f ", double(face->vertices[k].t.p[0]),
            double(face->vertices[k].t.p[1]));
    put(w, "\n");
}

void write_object(ASC_WRITER* w, uint32_t i)
{
    const OBJECT* obj = &object_list.objects[i];
    put(w, "\n\n\nNamed object: \"%s\"\n", object_list.names[i].name);
    put(w, "Free-mesh, Vertices: %u      Faces: %u\n", obj->num_points, obj->num_faces);
    put(w, "Detail Level: %d\n", int(obj->detail_level));
    put(w, "Vertex list:\n");
    for (uint32_t k = 0; k < obj->num_points; k++) {
        const float* p = obj->vectors[k].p;
        put(w, "Vertex %u:  X: %f     Y: %f     Z: %f\n", k, double(p[0]), double(p[1]),
            double(p[2]));
    }
    put(w, "Face list:\n");
    for (uint32_t f = 0; f < obj->num_faces; f++)
        write_face(w, obj, f);
}

// Opens a new temporary file beside path, with the permissions a new file would get.
FILE* open_temp(const std::string& path, std::string* temp)
{
    *temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp->data());
    if (fd < 0)
        return nullptr;
    mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st;
    ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0666 & ~mask);
    FILE* f = ::fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        ::unlink(temp->c_str());
    }
    return f;
}

} // namespace

bool write_asc_file(const char* filename)
{
    std::string path = dos_path(filename), temp;
    ASC_WRITER w = {open_temp(path, &temp), true};
    if (!w.f)
        return false;
    write_header(&w);
    for (int k = 0; k < camera_count; k++)
        write_camera(&w, k);
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        write_object(&w, i);
    if (std::fflush(w.f) != 0 || ::fsync(::fileno(w.f)) != 0)
        w.ok = false;
    if (std::fclose(w.f) != 0)
        w.ok = false;
    if (w.ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

void write_asc(const char* filename)
{
    if (write_asc_file(filename))
        return;
    char msg[600];
    std::snprintf(msg, sizeof msg, "Unable to write file\n<%s>", filename);
    show_error(msg);
}
