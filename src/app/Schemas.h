#pragma once
// JSON Schemas (draft-07) of the game's file formats, for editors with a YAML language server
// and for validators: scene files (every component type of the registry with its fields,
// their forms, choices, defaults and the type's summary), asset files, the build file, and
// scenarios (every step and expectation of the scenario language's table). A data file names
// its schema on its first line: `# yaml-language-server: $schema=<relative path>`.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

class TypeRegistry;

struct SchemaFile {
  std::string name;  ///< e.g. "scene.schema.json"
  std::string text;
};

/// The four schemas, the same bytes for the same registry and language.
std::vector<SchemaFile> makeSchemas(const TypeRegistry& types);

/// The folder of the bundled schemas: `schemas/` beside the bundled game's folder.
std::filesystem::path bundledSchemaFolder();
/// The first line of a data file at `file` of `kind` ("scenario", "scene", "assets", "build"):
/// `# yaml-language-server: $schema=` and the bundled schema's path relative to the file.
std::string schemaLine(const std::filesystem::path& file, std::string_view kind);

}  // namespace sf
