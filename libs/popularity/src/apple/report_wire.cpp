#include "report_wire.hpp"

#include "wire.hpp"

namespace vorlaquin::popularity::wire {

namespace {

using strict::ReadResult;

// Reads the members of one record in declaration order; the first absent required member is
// reported by `finish`, once every present member has been read.
class RecordReader {
  public:
    explicit RecordReader(const Json& object) : object_(object) {}

    template <class T, class Read>
    ReadResult required(std::string_view key, T& out, Read read) {
        if (const Json* value = strict::member(object_, key)) {
            out = VQ_TRY(read(*value));
        } else if (missing_.empty()) {
            missing_ = key;
        }
        return {};
    }

    template <class T, class Read>
    ReadResult optional(std::string_view key, std::optional<T>& out, Read read) {
        if (const Json* value = strict::optional_member(object_, key)) out = VQ_TRY(read(*value));
        return {};
    }

    ReadResult finish() const {
        if (missing_.empty()) return {};
        return unexpected("missing field `" + std::string(missing_) + "`");
    }

  private:
    const Json& object_;
    std::string_view missing_;
};

Result<bool, std::string> read_bool(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    return unexpected(strict::invalid_type(value, "a boolean"));
}

template <class Read>
auto read_list(const Json& value, Read read)
    -> Result<std::vector<typename std::invoke_result_t<Read, const Json&>::value_type>,
              std::string> {
    if (!value.is_array()) return unexpected(strict::invalid_type(value, "a sequence"));
    std::vector<typename std::invoke_result_t<Read, const Json&>::value_type> out;
    out.reserve(value.size());
    for (const Json& element : value) out.push_back(VQ_TRY(read(element)));
    return out;
}

Result<IncludeList, std::string> read_include_list(const Json& value) {
    VQ_TRY(strict::expect_struct(value, "IncludeList"));
    IncludeList out;
    if (const Json* include = strict::member(value, "include")) {
        out.include = VQ_TRY(read_list(*include, strict::read_text));
    }
    return out;
}

Result<Targeting, std::string> read_targeting(const Json& value) {
    VQ_TRY(strict::expect_struct(value, "Targeting"));
    Targeting out;
    RecordReader record(value);
    VQ_TRY(record.optional("countryOrRegion", out.country_or_region, read_include_list));
    return out;
}

Result<CampaignWire, std::string> read_campaign(const Json& value) {
    VQ_TRY(strict::expect_struct(value, "CampaignWire"));
    CampaignWire out;
    RecordReader record(value);
    VQ_TRY(record.required("id", out.id, strict::read_u64));
    VQ_TRY(record.required("name", out.name, strict::read_text));
    VQ_TRY(record.required("promotedObjectType", out.promoted_object_type, strict::read_text));
    VQ_TRY(record.required("promotedObjectId", out.promoted_object_id, strict::read_text));
    VQ_TRY(record.optional("status", out.status, strict::read_text));
    VQ_TRY(record.optional("displayStatus", out.display_status, strict::read_text));
    VQ_TRY(record.required("deleted", out.deleted, read_bool));
    VQ_TRY(record.optional("targeting", out.targeting, read_targeting));
    VQ_TRY(record.finish());
    return out;
}

Result<Pagination, std::string> read_pagination(const Json& value) {
    VQ_TRY(strict::expect_struct(value, "Pagination"));
    Pagination out;
    RecordReader record(value);
    VQ_TRY(record.optional("totalCount", out.total_count, strict::read_u64));
    return out;
}

Result<KeywordWire, std::string> read_keyword(const Json& value) {
    VQ_TRY(strict::expect_struct(value, "KeywordWire"));
    KeywordWire out;
    RecordReader record(value);
    VQ_TRY(record.optional("text", out.text, strict::read_text));
    VQ_TRY(record.optional("matchType", out.match_type, strict::read_text));
    return out;
}

Result<SearchTermMeta, std::string> read_meta(const Json& value) {
    VQ_TRY(strict::expect_struct(value, "SearchTermMeta"));
    SearchTermMeta out;
    RecordReader record(value);
    VQ_TRY(record.required("campaignId", out.campaign_id, strict::read_u64));
    VQ_TRY(record.optional("searchTermText", out.search_term_text, strict::read_text));
    VQ_TRY(record.optional("searchTermSource", out.search_term_source, strict::read_text));
    VQ_TRY(record.optional("countryOrRegion", out.country_or_region, strict::read_text));
    VQ_TRY(record.optional("keyword", out.keyword, read_keyword));
    VQ_TRY(record.finish());
    return out;
}

Result<Metrics, std::string> read_metrics(const Json& value) {
    VQ_TRY(strict::expect_struct(value, "Metrics"));
    Metrics out;
    RecordReader record(value);
    VQ_TRY(record.required("impressions", out.impressions, strict::read_u64));
    VQ_TRY(record.required("taps", out.taps, strict::read_u64));
    VQ_TRY(record.required("tapInstalls", out.tap_installs, strict::read_u64));
    VQ_TRY(record.optional("totalInstalls", out.total_installs, strict::read_u64));
    VQ_TRY(record.finish());
    return out;
}

}  // namespace

Result<CampaignListResponse, std::string> read_campaign_list_response(const Json& value) {
    VQ_TRY(strict::expect_struct(value, "CampaignListResponse"));
    CampaignListResponse out;
    RecordReader record(value);
    VQ_TRY(record.required("result", out.result,
                           [](const Json& list) { return read_list(list, read_campaign); }));
    VQ_TRY(record.optional("pagination", out.pagination, read_pagination));
    VQ_TRY(record.finish());
    return out;
}

Result<SearchTermRowWire, std::string> read_search_term_row_wire(const Json& value) {
    VQ_TRY(strict::expect_struct(value, "SearchTermRowWire"));
    SearchTermRowWire out;
    RecordReader record(value);
    VQ_TRY(record.required("metadata", out.metadata, read_meta));
    VQ_TRY(record.required("totalMetrics", out.total_metrics, read_metrics));
    VQ_TRY(record.finish());
    return out;
}

}  // namespace vorlaquin::popularity::wire
