// modelmat: the materials of an imported model: textures read and fitted to the palette,
// colours matched, then written as texture and material files and loaded into the library.
// Used by modelimp only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modelio.h"

struct aiScene;

struct IMPORT_MATERIAL {
    std::string wanted;           // the file's name for it
    int32_t library = -1;         // an entry to use as it is (the default material), or -1
    uint32_t type = 0;            // MAT_FLAT_COLOR, MAT_FLAT_TEXTURE or MAT_FLAT_MASKED_TEXTURE
    int color = 0;                // palette index (colour type)
    int shininess = 0;
    std::vector<uint8_t> texture; // 256 x 256 palette indices (texture types)
};

// Reads the materials marked in used: textures (files beside the model or embedded), fitted
// to the palette. Nothing is written. False with the reason in why.
bool prepare_materials(const aiScene* s, const std::string& model_dir,
                       const std::vector<bool>& used, const MODEL_OPTIONS& opt,
                       std::vector<IMPORT_MATERIAL>* mats, std::string* why);

// Gives each material a name free in the library and the material folder (or the name of
// identical files made by an earlier import), writes its files and loads it. index gets the
// library entry of each of the file's materials (0 for unused ones). The faces of the scene
// must be in index mode. False with the reason in why, and the library and folder as before.
bool commit_materials(std::vector<IMPORT_MATERIAL>* mats, std::vector<int32_t>* index,
                      std::string* why);

// The bytes of an HSI texture file (800-byte header with the palette, 256 x 256 texels).
std::vector<uint8_t> hsi_texture_bytes(const uint8_t* texels);
