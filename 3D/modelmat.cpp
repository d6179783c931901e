// modelmat: an imported model's materials (see modelmat.h). Textures are decoded with
// stb_image (PNG, JPEG and the other formats it knows, files or embedded in glTF).
#include "modelmat.h"

#include <assimp/material.h>
#include <assimp/scene.h>
#include <stb_image.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "3d_img.h"
#include "3d_mat.h"
#include "palfit.h"
#include "settings.h"
#include "mylib/safefile.h"
#include "mylib/dosfile.h"

namespace {

constexpr size_t MATERIAL_NAME_MAX = sizeof(MATERIAL::material_name) - 1;
constexpr int TEXTURE_SHININESS = 10; // as the game's own lit textures
constexpr int COLOR_SHININESS = 4;    // lighting moves a colour at most this far along its ramp

// Faces without a material of their own get this one from Assimp; they keep ours.
constexpr const char* ASSIMP_DEFAULT_MATERIAL = "DefaultMaterial";

// How far a colour may move along its ramp of the palette before it leaves it: the grey
// ramp 1..31, ramps of 16 from 32 to 223, the blue-grey ramp up to 239.
int ramp_room(int c)
{
    int first, last;
    if (c <= 31) {
        first = 1;
        last = 31;
    } else if (c < 224) {
        first = 32 + (c - 32) / 16 * 16;
        last = first + 15;
    } else {
        first = 224;
        last = FIT_LAST;
    }
    return std::min({COLOR_SHININESS, c - first, last - c});
}

int to8(float v)
{
    return v <= 0 ? 0 : (v >= 1 ? 255 : int(v * 255.0f + 0.5f));
}

void set_color(const aiMaterial* m, IMPORT_MATERIAL* out)
{
    aiColor4D c(0.6f, 0.6f, 0.6f, 1.0f);
    if (m->Get(AI_MATKEY_BASE_COLOR, c) != AI_SUCCESS)
        m->Get(AI_MATKEY_COLOR_DIFFUSE, c);
    out->type = MAT_FLAT_COLOR;
    out->color = nearest_palette_color(to8(c.r), to8(c.g), to8(c.b));
    out->shininess = ramp_room(out->color);
}

// The texture's picture as RGBA, or null with the reason.
uint8_t* decode_texture(const aiScene* s, const std::string& model_dir, const aiString& ref,
                        int* w, int* h, std::string* why)
{
    int n = 0;
    if (const aiTexture* t = s->GetEmbeddedTexture(ref.C_Str())) {
        if (t->mHeight == 0) { // a compressed file held in memory
            uint8_t* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(t->pcData),
                                                int(t->mWidth), w, h, &n, 4);
            if (!px)
                *why = std::string("Embedded texture <") + ref.C_Str() + "> is broken.";
            return px;
        }
        *w = int(t->mWidth);
        *h = int(t->mHeight);
        uint8_t* px = static_cast<uint8_t*>(std::malloc(size_t(*w) * size_t(*h) * 4));
        if (!px)
            *why = std::string("Embedded texture <") + ref.C_Str() + "> is too large.";
        for (size_t i = 0; px && i < size_t(*w) * size_t(*h); i++) {
            const aiTexel& x = t->pcData[i];
            px[i * 4] = x.r, px[i * 4 + 1] = x.g, px[i * 4 + 2] = x.b, px[i * 4 + 3] = x.a;
        }
        return px;
    }
    std::string rel = ref.C_Str();
    for (char& ch : rel)
        if (ch == '\\')
            ch = '/';
    std::string file = dos_path((rel[0] == '/' ? rel : model_dir + "/" + rel).c_str());
    struct stat st;
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Modellers often record where the picture lay on the author's machine ("C:\..."):
        // the same name beside the model will do.
        const size_t slash = rel.find_last_of('/');
        if (slash != std::string::npos)
            file = dos_path((model_dir + "/" + rel.substr(slash + 1)).c_str());
    }
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = "Texture <" + rel + "> not found.";
        return nullptr;
    }
    uint8_t* px = stbi_load(file.c_str(), w, h, &n, 4);
    if (!px)
        *why = "Texture <" + rel + "> is broken.";
    return px;
}

bool find_texture(const aiMaterial* m, aiString* ref)
{
    return m->GetTexture(aiTextureType_DIFFUSE, 0, ref) == AI_SUCCESS ||
           m->GetTexture(aiTextureType_BASE_COLOR, 0, ref) == AI_SUCCESS;
}

// ---- files ----

std::string material_file(const std::string& name, const char* ext)
{
    const std::string dos = std::string(home_dir ? home_dir : ".") + "\\material\\" + name + ext;
    return dos_path(dos.c_str());
}

std::string mat_text(const IMPORT_MATERIAL& m, const std::string& name)
{
    char buf[200];
    if (m.type == MAT_FLAT_COLOR)
        std::snprintf(buf, sizeof buf, "Material %s\nFlat color\nColor: %d\nShininess: %d\n",
                      name.c_str(), m.color, m.shininess);
    else
        std::snprintf(buf, sizeof buf, "Material %s\n%s\nTexture name: %s\nShininess: %d\n",
                      name.c_str(), m.type == MAT_FLAT_TEXTURE ? "Flat texture" : "Flat masked texture",
                      name.c_str(), m.shininess);
    return buf;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool same_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<uint8_t> have(bytes.size() + 1);
    const size_t n = std::fread(have.data(), 1, have.size(), f);
    std::fclose(f);
    return n == bytes.size() && std::memcmp(have.data(), bytes.data(), n) == 0;
}

// Through a temporary file, so that a failed write leaves no half file under the name.
bool write_whole(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return safe_replace(path.c_str(), bytes.data(), bytes.size());
}

int library_entry(const std::string& name)
{
    for (int i = 0; i < material_count; i++)
        if (name == material_list[i].material_name)
            return i;
    return -1;
}

std::string candidate(const std::string& base, int k)
{
    if (k == 0)
        return base;
    const std::string suffix = std::to_string(k);
    return base.substr(0, MATERIAL_NAME_MAX - suffix.size()) + suffix;
}

struct COMMIT_STATE {
    int32_t count_before;
    std::vector<std::string> written; // files made by this import
    std::vector<std::string> chosen;  // names given in this import
};

void roll_back(COMMIT_STATE& st)
{
    for (int i = st.count_before; i < material_count; i++)
        std::free(material_list[i].texture);
    material_count = st.count_before;
    for (const std::string& f : st.written)
        std::remove(f.c_str());
}

// One material into the library; its entry, or -1 with the reason.
int commit_one(const IMPORT_MATERIAL& m, COMMIT_STATE& st, std::string* why)
{
    const std::string base = safe_unique_name(m.wanted, MATERIAL_NAME_MAX, {}, "mat");
    const bool textured = m.type != MAT_FLAT_COLOR;
    const std::vector<uint8_t> raw = textured ? hsi_texture_bytes(m.texture.data()) : std::vector<uint8_t>{};
    for (int k = 0; k < 10000; k++) {
        const std::string name = candidate(base, k);
        if (name.find("Page") != std::string::npos ||
            std::find(st.chosen.begin(), st.chosen.end(), name) != st.chosen.end())
            continue;
        const std::string text = mat_text(m, name);
        const std::vector<uint8_t> mat(text.begin(), text.end());
        const std::string mat_path = material_file(name, ".mat"), raw_path = material_file(name, ".raw");
        const bool mat_there = exists(mat_path), raw_there = textured && exists(raw_path);
        // Files an earlier import of the same material made are used again, not copied.
        const bool identical = mat_there && same_bytes(mat_path, mat) &&
                               (!textured || (raw_there && same_bytes(raw_path, raw)));
        const int entry = library_entry(name);
        if (entry >= 0) {
            if (!identical)
                continue;
            st.chosen.push_back(name);
            return entry;
        }
        if ((mat_there || raw_there) && !identical)
            continue; // never overwrite a file of the user's
        if (!identical) {
            if (textured) {
                if (!write_whole(raw_path, raw)) {
                    *why = "Unable to write <" + raw_path + ">.";
                    return -1;
                }
                st.written.push_back(raw_path);
            }
            if (!write_whole(mat_path, mat)) {
                *why = "Unable to write <" + mat_path + ">.";
                return -1;
            }
            st.written.push_back(mat_path);
        }
        const std::string load_path = std::string(home_dir ? home_dir : ".") + "\\material\\" + name + ".mat";
        if (!load_material(load_path.c_str())) {
            *why = "Unable to load <" + mat_path + ">.";
            return -1;
        }
        st.chosen.push_back(name);
        return material_count - 1;
    }
    *why = "No free material name for <" + m.wanted + ">.";
    return -1;
}

} // namespace

std::vector<uint8_t> hsi_texture_bytes(const uint8_t* texels)
{
    std::vector<uint8_t> b(size_t(HSI_PIXEL_OFFSET) + TEXTURE_BYTES, 0);
    std::memcpy(b.data(), "mhwanh", 6);
    b[7] = 4;                        // version
    b[8] = TEXTURE_SIZE >> 8;        // width and height, big-endian
    b[10] = TEXTURE_SIZE >> 8;
    b[12] = 1;                       // 256 palette entries
    for (int i = 0; i < 256; i++)
        palette_rgb(i, &b[size_t(32 + i * 3)]);
    std::memcpy(b.data() + HSI_PIXEL_OFFSET, texels, TEXTURE_BYTES);
    return b;
}

bool prepare_materials(const aiScene* s, const std::string& model_dir,
                       const std::vector<bool>& used, const MODEL_OPTIONS& opt,
                       std::vector<IMPORT_MATERIAL>* mats, std::string* why)
{
    mats->assign(s->mNumMaterials, IMPORT_MATERIAL{});
    for (unsigned i = 0; i < s->mNumMaterials; i++) {
        IMPORT_MATERIAL& out = (*mats)[i];
        if (!used[i])
            continue;
        const aiMaterial* m = s->mMaterials[i];
        aiString name;
        m->Get(AI_MATKEY_NAME, name);
        out.wanted = name.C_Str();
        aiString ref;
        if (!find_texture(m, &ref)) {
            if (out.wanted == ASSIMP_DEFAULT_MATERIAL)
                out.library = 0;
            else
                set_color(m, &out);
            continue;
        }
        int w = 0, h = 0;
        uint8_t* px = decode_texture(s, model_dir, ref, &w, &h, why);
        if (!px)
            return false;
        if (w <= 0 || h <= 0) {
            std::free(px);
            *why = std::string("Texture <") + ref.C_Str() + "> is empty.";
            return false;
        }
        out.texture.resize(TEXTURE_BYTES);
        const bool masked = fit_texture(px, w, h, opt.dither, out.texture.data());
        std::free(px);
        out.type = masked ? MAT_FLAT_MASKED_TEXTURE : MAT_FLAT_TEXTURE;
        out.shininess = TEXTURE_SHININESS;
    }
    return true;
}

bool commit_materials(std::vector<IMPORT_MATERIAL>* mats, std::vector<int32_t>* index,
                      std::string* why)
{
    COMMIT_STATE st{material_count, {}, {}};
    index->assign(mats->size(), 0);
    for (size_t i = 0; i < mats->size(); i++) {
        const IMPORT_MATERIAL& m = (*mats)[i];
        if (m.library >= 0 || m.type == 0) {
            (*index)[i] = std::max(0, m.library);
            continue;
        }
        const int entry = commit_one(m, st, why);
        if (entry < 0) {
            roll_back(st);
            return false;
        }
        (*index)[i] = entry;
    }
    return true;
}
