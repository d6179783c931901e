// 3d_mat: material files in and out of the library. A material file is 2 to 4 text lines:
// "Material NAME", the type line, then the type's value lines. Textures come through 3d_img.
#include "3d_mat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "3d_img.h"
#include "3d_scrn.h"
#include "settings.h"
#include "mylib/dosfile.h"
#include "mylib/safefile.h"
#include "mylib/errors.h"
#include "mylib/vgaio.h"
#include "scene.h"

int replace_material_answer = 1;

namespace {

// One type line of a material file and the value lines that follow it, in file order:
// colour, texture name, shininess.
struct MAT_TYPE {
    const char* line;
    uint32_t type;
    bool color;
    bool texture;
    bool shininess;
};

// In the order the loader compares them.
constexpr MAT_TYPE mat_types[] = {
    {"Constant color", MAT_CONSTANT_COLOR, true, false, false},
    {"Constant color no z-buffer", MAT_CONSTANT_COLOR_NO_Z, true, false, false},
    {"Flat color", MAT_FLAT_COLOR, true, false, true},
    {"Constant texture", MAT_CONSTANT_TEXTURE, false, true, false},
    {"Constant masked texture", MAT_CONSTANT_MASKED_TEXTURE, false, true, false},
    {"Flat texture", MAT_FLAT_TEXTURE, false, true, true},
    {"Flat masked texture", MAT_FLAT_MASKED_TEXTURE, false, true, true},
};

constexpr int LINE_SIZE = 100; // material files are read with 100-byte lines
constexpr size_t NAME_MAX_CHARS = sizeof(MATERIAL::material_name) - 1;

// The values of a material file before they go into the library.
struct MAT_VALUES {
    const MAT_TYPE* kind;
    char name[LINE_SIZE];
    char texture[LINE_SIZE];
    int color;
    int shininess;
};

const MAT_TYPE* type_by_line(const char* line)
{
    // The whole line including its line feed: a trailing blank is not the same type.
    for (const MAT_TYPE& t : mat_types)
        if (std::strncmp(line, t.line, std::strlen(t.line)) == 0 &&
            std::strcmp(line + std::strlen(t.line), "\n") == 0)
            return &t;
    return nullptr;
}

const MAT_TYPE* type_by_number(unsigned type)
{
    for (const MAT_TYPE& t : mat_types)
        if (t.type == type)
            return &t;
    return nullptr;
}

// Names longer than the record's 8 characters are cut, as DOS cut long file names.
void copy_name(char (&dest)[9], const char* src)
{
    std::snprintf(dest, sizeof dest, "%.*s", int(NAME_MAX_CHARS), src);
}

// home_dir\material\NAME.EXT; the current directory stands in where no start-up ran (tools).
std::string material_path(const char* name, const char* ext)
{
    std::string p = home_dir ? home_dir : ".";
    return p + "\\material\\" + name + ext;
}

void report(const char* format, const std::string& path)
{
    char msg[400];
    std::snprintf(msg, sizeof msg, format, path.c_str());
    show_error(msg);
}

bool read_line(char* line, FILE* f)
{
    return dos_fgets(line, LINE_SIZE, f) != nullptr;
}

// Reads the lines of a material file; false if they do not form one.
bool read_values(FILE* f, MAT_VALUES* v)
{
    char line[LINE_SIZE];
    if (!read_line(line, f) || std::strncmp(line, "Material ", 9) != 0 ||
        std::sscanf(line, "Material %99s", v->name) != 1)
        return false;
    if (!read_line(line, f) || !(v->kind = type_by_line(line)))
        return false;
    if (v->kind->color && (!read_line(line, f) || std::sscanf(line, "Color: %d", &v->color) != 1))
        return false;
    if (v->kind->texture &&
        (!read_line(line, f) || std::sscanf(line, "Texture name: %99s", v->texture) != 1))
        return false;
    if (v->kind->shininess &&
        (!read_line(line, f) || std::sscanf(line, "Shininess: %d", &v->shininess) != 1))
        return false;
    return true;
}

// The library entry for these values, the same whether it came from a file or the editor.
MATERIAL make_entry(const MAT_VALUES& v)
{
    MATERIAL m{};
    copy_name(m.material_name, v.name);
    m.flags = v.kind->type;
    if (v.kind->texture)
        copy_name(m.texture_name, v.texture);
    if (v.kind->shininess)
        m.shininess = float(v.shininess);
    if (v.kind->type == MAT_FLAT_COLOR)
        m.color.f = float(v.color);
    else
        m.color.i = v.kind->color ? v.color : 0;
    return m;
}

int find_material(const char* name)
{
    for (int i = 0; i < material_count; i++)
        if (std::strcmp(material_list[i].material_name, name) == 0)
            return i;
    return -1;
}

// The replace question; the u-umlaut is code page 437's byte 0x81, and the blanks widen
// the box.
constexpr char REPLACE_TEXT[] = "Material \x81" "berschreiben?                     \n";
static_assert(sizeof REPLACE_TEXT == 46);

// Ok (0) or Cancel (1) before a material of the same name is overwritten. Without a
// graphics screen no box can be shown and the preset answer stands in.
int ask_replace()
{
    if (active_mode == MODE_TEXT)
        return replace_material_answer;
    return show_message("Request", REPLACE_TEXT, "  #Ok  \n#Cancel ");
}

// The texture of a texture entry, read into a new buffer; null after a message.
uint8_t* load_texture(const char* texture_name)
{
    const std::string path = material_path(texture_name, ".raw");
    uint8_t* tex = static_cast<uint8_t*>(ZV_MALLOC(TEXTURE_BYTES));
    if (!read_HSI_material(path.c_str(), tex)) {
        std::free(tex);
        report("File\n<%s>\n not found", path);
        return nullptr;
    }
    return tex;
}

void append_material(const MATERIAL& m)
{
    material_list = static_cast<MATERIAL*>(
        ZV_REALLOC(material_list, sizeof(MATERIAL) * size_t(material_count + 1)));
    material_list[material_count++] = m;
}

void write_values(SAFE_FILE* f, const MATERIAL& m, const MAT_VALUES& v)
{
    safe_printf(f, "Material %s\n%s\n", m.material_name, v.kind->line);
    if (v.kind->color)
        safe_printf(f, "Color: %d\n", v.color);
    if (v.kind->texture)
        safe_printf(f, "Texture name: %s\n", m.texture_name);
    if (v.kind->shininess)
        safe_printf(f, "Shininess: %d\n", v.shininess);
}

// Writes the material file through a temporary file beside it, so that a failed write
// leaves an older file of that name as it was. The message is shown on failure.
bool write_material_file(const MATERIAL& m, const MAT_VALUES& v)
{
    const std::string path = material_path(m.material_name, ".mat");
    SAFE_FILE f;
    // A nameless material would be written as "material\.mat" and could never be read back.
    if (m.material_name[0] && safe_open(&f, dos_path(path.c_str()).c_str())) {
        write_values(&f, m, v);
        if (safe_commit(&f))
            return true;
    }
    report("File\n<%s>\nunable to create", path);
    return false;
}

} // namespace

int load_material(const char* filename)
{
    FILE* f = dos_fopen(filename, "r");
    if (!f)
        return 0;
    MAT_VALUES v{};
    const bool ok = read_values(f, &v);
    std::fclose(f);
    if (!ok) {
        report("File\n<%s>\nis not a material file", filename);
        return 0;
    }
    MATERIAL m = make_entry(v);
    const int same = find_material(m.material_name);
    if (same >= 0 && ask_replace() != 0)
        return 0;
    // The new texture is read before anything is released: a replacement whose texture
    // fails leaves the old entry as it was.
    if (v.kind->texture && !(m.texture = load_texture(m.texture_name)))
        return 0;
    if (same >= 0) {
        std::free(material_list[same].texture);
        material_list[same] = m;
    } else {
        append_material(m);
    }
    return 1;
}

int add_material(unsigned type, const char* material_name, const char* texture_name,
                 int shininess, int color)
{
    MAT_VALUES v{};
    v.kind = type_by_number(type);
    if (!v.kind) {
        report("Material\n<%s>\nunknown type", material_name);
        return 0;
    }
    std::snprintf(v.name, sizeof v.name, "%s", material_name);
    std::snprintf(v.texture, sizeof v.texture, "%s", texture_name);
    v.color = color;
    v.shininess = shininess;
    MATERIAL m = make_entry(v);
    if (v.kind->texture && !(m.texture = load_texture(m.texture_name)))
        return 0;
    if (!write_material_file(m, v)) {
        std::free(m.texture);
        return 0;
    }
    append_material(m);
    return 1;
}

void load_default_material()
{
    if (!load_material("material\\grau.mat"))
        FATAL_MSG("File <material\\grau.mat> not found");
}
