// Screenshot render requests from the engine, handled one after another in arrival order. The
// rasteriser belongs to the screenshots tab, which registers it; until it does, a request reports
// that rendering is not available yet.
import type { UiError } from "../backend";

export type ScreenshotRenderer = (screenshots: unknown, projectId: string, stopped: () => boolean) => Promise<number>;

export interface RenderQueueDeps {
  read: (projectId: string) => Promise<unknown>;
  renderer: () => ScreenshotRenderer | undefined;
  success: (text: string) => void;
  failure: (text: string) => void;
  invalidate: (projectId: string) => void;
}

export function createRenderQueue(deps: RenderQueueDeps) {
  let chain: Promise<void> = Promise.resolve();
  let stopped = false;
  const handle = async (projectId: string) => {
    if (stopped) return;
    try {
      const screenshots = await deps.read(projectId);
      const render = deps.renderer();
      if (!render) throw { code: "unsupported", message: "Screenshot rendering is not available yet" } satisfies UiError;
      const made = await render(screenshots, projectId, () => stopped);
      if (made > 0) deps.success(`Rendered ${made} screenshots for the AI assistant`);
    } catch (e) {
      const message = (e as { message?: unknown } | null)?.message;
      deps.failure(typeof message === "string" && message !== "" ? message : "Rendering failed.");
    } finally {
      deps.invalidate(projectId);
    }
  };
  return {
    request(projectId: string): Promise<void> {
      chain = chain.then(() => handle(projectId));
      return chain;
    },
    stop() {
      stopped = true;
    },
  };
}
