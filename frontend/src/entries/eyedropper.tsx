import { MagnifierPage, installMagnifierBridge } from '../capture';
import { mountPage } from './mount';

installMagnifierBridge();
mountPage(<MagnifierPage />, { showWindow: false });
