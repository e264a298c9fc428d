#pragma once

#include <zip.h>

#include <map>
#include <string>

#include "engine/assets/ContentBundle.h"

namespace qvtest {

// A zip with exactly the given files, for feeding hand-made (and broken) bundles to the loader.
inline qv::Bytes rawZip(const std::map<std::string, std::string>& files) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(out);
  zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, &error);
  for (const auto& [name, text] : files) {
    zip_source_t* src = zip_source_buffer(archive, text.data(), text.size(), 0);
    zip_file_add(archive, name.c_str(), src, 0);
  }
  zip_close(archive);
  qv::Bytes bytes;
  zip_stat_t stat;
  zip_source_open(out);
  zip_source_stat(out, &stat);
  bytes.resize(stat.size);
  zip_source_read(out, bytes.data(), bytes.size());
  zip_source_close(out);
  zip_source_free(out);
  zip_error_fini(&error);
  return bytes;
}

}  // namespace qvtest
