// Describe format (selector 14) and describe pixel format (27).
#include "importer/ErrorTranslation.h"
#include "importer/ImporterVexel.h"
#include "importer/TextFields.h"
#include "kiln/StringConversion.h"
#include "marrow/config/Localizer.h"

namespace ImporterVexel {

namespace {
constexpr const char* kLongNameKey = "$$$/Zentro/Importers/ImporterVexel/Name=Kordane vexel object";
constexpr const char* kShortNameKey = "$$$/Zentro/Importers/ImporterVexel/ShortName=VXM ";
constexpr std::uint32_t kFormatFlags = 0xE008;
constexpr std::uint32_t kExtensionListId = 10000;
}  // namespace

// Describes the single format, index 0. The index is checked before the record, so index 1 with a
// null record gives kBadFormatIndex, not the general failure.
std::int32_t ImporterVexel::DescribeFormat(Kiln::Module* module, std::int32_t index, FormatRecord* record) {
  return AnswerOf([&]() -> std::int32_t {
    if (index != 0) return result::kBadFormatIndex;
    if (!record) return result::kGeneralFailure;
    // DescribeFile reports the same constant for an opened file; the two must stay equal.
    record->fileType = kFileTypeVXM;
    marrow::config::Localizer& localizer = marrow::config::Localizer::Get();
    CopyTextField(record->longName, sizeof record->longName, Kiln::MakeStdString(localizer.Localize(kLongNameKey)));
    CopyTextField(record->shortName, sizeof record->shortName, Kiln::MakeStdString(localizer.Localize(kShortNameKey)));
    std::int32_t size = 0;
    // Without a module object (its creation failed at load) there is no
    // resource to read, and the list stays as the host left it.
    const void* extensions = module ? module->GetResourceData(kExtensionListId, u"TEXT", &size) : nullptr;
    // The sign test must precede the cast below: a negative size would turn into a huge unsigned
    // number and copy a full field from a shorter resource.
    if (extensions && size > 0) {
      const std::size_t count = std::size_t(size) < sizeof record->extensionList ? std::size_t(size)
                                                                                 : sizeof record->extensionList;
      // A longer resource is cut at the field's size and gets no added terminator; after a shorter
      // one, the rest of the field keeps the host's bytes.
      std::memcpy(record->extensionList, extensions, count);
    }
    record->flags = kFormatFlags;
    return result::kSuccess;
  });
}

std::int32_t ImporterVexel::DescribePixelFormat(std::int32_t index, std::uint32_t* pixelFormat) {
  return AnswerOf([&]() -> std::int32_t {
    if (index != 0) return result::kBadFormatIndex;
    if (!pixelFormat) return result::kGeneralFailure;
    // DeliverThroughCache creates and looks up frames with this same constant, so a change of
    // format must reach both places.
    std::memcpy(pixelFormat, &kPixelFormatBGRA, sizeof kPixelFormatBGRA);
    return result::kSuccess;
  });
}

}  // namespace ImporterVexel
