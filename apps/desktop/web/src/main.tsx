// Mounts the interface: one query client around the App and the toast stack.
import { QueryClientProvider } from "@tanstack/react-query";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./ui/App";
import { ToastStack } from "./ui/Toasts";
import { createQueryClient } from "./lib/queries";

const root = document.getElementById("root");
if (!root) throw new Error("Missing #root element");
const client = createQueryClient();

createRoot(root).render(
  <StrictMode>
    <QueryClientProvider client={client}>
      <App />
      <ToastStack />
    </QueryClientProvider>
  </StrictMode>,
);
