// The job tools.
#include <nlohmann/json.hpp>

#include "catalog_areas.hpp"
#include "vorlaquin/mcp/schema.hpp"

namespace vorlaquin::mcp::catalog_areas {

std::vector<ToolDef> job_tools() {
    std::vector<ToolDef> tools;

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "wait_for_jobs";
        tool.title = "Wait for background work";
        tool.description =
            "Block until background work changes state: returns as soon as a job finishes (done / "
            "failed / stopped), or when nothing is queued or running, or after timeoutSeconds (max "
            "50). With jobId, waits for that job only; with projectId, for that project's jobs. "
            "Call it repeatedly after any tool that queued work until idle is true, then read the "
            "results. Reports progress of jobs still running.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"jobId", id_schema("Wait for this job only.")},
                {"projectId", id_schema("Only this project's jobs (a finished fetch can start "
                                        "brainstorming, then a check).")},
                {"timeoutSeconds",
                 integer_schema("Max seconds to wait (default 45, max 50).", 1, 50)},
            },
            {});
        tools.push_back(std::move(tool));
    }

    return tools;
}

}  // namespace vorlaquin::mcp::catalog_areas
