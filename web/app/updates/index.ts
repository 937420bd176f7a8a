export {
  checkForUpdate,
  countLadderWindows,
  downloadUpdate,
  installUpdateAndRelaunch,
  type UpdateInfo,
  type UpdateProgress,
} from './client';
export { UpdateButton, type UpdatePhase, type UpdateButtonProps } from './UpdateButton';
